// The traffic of a race, on the scene object "CarsManager": creates cars far ahead of the
// bike at the rate and up to the number the level's traffic class allows, in one of four
// lanes and, on two-way levels, oncoming in the left two; removes the cars the bike has
// left behind; answers every car's questions about its neighbours; and turns close passes
// of the bike at speed into close overtakes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Bike;
class BoxCollider;
class Car;
struct Bounds;

class CarsManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<CarsManager>& b);

  // --- fields, in the game's declaration order ---
  Ref<GameObject> bike;
  std::vector<TemplateRef> carTemplates;  // scene data
  std::vector<Ref<Car>> activeCars;       // live cars, in order of creation
  // The centre lines of lanes 1 to 4, from left to right.
  static inline std::vector<float> lane{-21, -7, 7, 21};
  int carSpawnRate = 40;    // metres of race distance between cars
  int maxCars = 10;         // most cars alive at once
  bool carMerging = false;  // a car is changing lanes; the others wait
  float carSpawnedDistance = 0;
  float zTopSpawn = 700;  // how far ahead of the bike cars appear, world units

  // --- lifecycle ---
  void Start() override;
  void Update() override;

  void SetTrafficRate();
  void SpawnCar(int carIndex, float distance);
  void CheckDeleteCar();
  void DeleteCar(int index);

  // --- neighbours: each writes the gap to what it finds into the asking car ---
  Car* UpdateClosestAhead(Car& car);
  Car* UpdateClosestBack(Car& car);
  Car* UpdateClosestRightAhead(Car& car);
  Car* UpdateClosestRightBack(Car& car);
  // All four of the above in one look along the road, with the same cars and gaps found.
  struct Neighbours {
    Car* ahead = nullptr;
    Car* back = nullptr;
    Car* rightAhead = nullptr;
    Car* rightBack = nullptr;
  };
  Neighbours UpdateNeighbours(Car& car);
  // The nearest of others in the relation "Ahead", "back", "RightAhead" or "RightBack".
  Car* GetClosestCar(const Car& car, const std::vector<Ref<Car>>& others,
                     std::string_view direction) const;
  bool TestOtherDirection(const Car& car, const Car& other, std::string_view direction) const;
  int GetRightLane(const Car& car) const;
  // Whether other is ahead of car in its direction of travel and their boxes, seen from
  // behind, overlap: going on, car would run into it.
  bool InLineAhead(const Car& car, const Car& other) const;
  // Bumper-to-bumper gap along z; negative when the two overlap.
  float getCarsDistanceZ(const Car& selfCar, const Car& other) const;

  // --- close passes ---
  void GetCloseToBike(const std::vector<Ref<Car>>& cars);
  void CreateCloseToBike(const std::string& side, int level);

  // The x of a lane's centre line (lanes 1 to 4); 0 for any other number.
  static float LaneCentre(int laneNumber);
  // A car's lane or the lane it moves to changed: what the neighbour searches kept of the
  // road no longer holds.
  void OnLanesChanged() { ++laneChanges_; }

  // Whether no car's box in a lane reaches into the open stretch (zFrom, zTo) along the
  // road, as the cars stand now. A car changing lanes is in both of its lanes.
  bool LaneStretchFree(int laneNumber, float zFrom, float zTo, const Car* except = nullptr) const;
  // Whether no car's box, seen from above, meets the area; cars in the lanes to skip (0
  // for none) are left out.
  bool AreaFree(const Bounds& area, const Car* except = nullptr, int skipLane = 0,
                int alsoSkipLane = 0) const;

 private:
  enum class Relation { Ahead, Back, RightAhead, RightBack, None };
  static Relation ParseRelation(std::string_view direction);
  struct Asker;
  Asker AskerOf(const Car& car) const;
  static bool Related(const Asker& asker, const Car& other, float otherZ, Relation relation);
  Car* Closest(const Car& car, const std::vector<Ref<Car>>& others, Relation relation) const;
  Car* UpdateNeighbour(Car& car, Relation relation, float& gap);
  // The nearest car in each of the four relations, in the order of UpdateNeighbours' result.
  void NearestByScan(const Asker& asker, Vector3 at, Car* best[4]) const;
  void NearestOnStillRoad(const Asker& asker, Vector3 at, Car* best[4]);

  // The live cars by lane as they stand while the timed calls of a frame run, when every
  // car asks who is around it and nothing moves in between: built at the first ask and
  // kept while no transform moves, no lane changes and the list of cars stays the same.
  struct Standing {
    Car* car;
    Vector3 at;
    int laneToMerge;
    uint32_t order;  // place in activeCars: of two equally near, the earlier one is found
  };
  struct StillRoad {
    uint64_t pass = 0, moves = 0, laneChanges = 0;
    const Ref<Car>* cars = nullptr;
    size_t count = 0;
    bool usable = false;  // every car in one of the four lanes
    std::vector<Standing> inLane[4];
    std::vector<Standing> mergingInto;  // cars whose target lane is not their own
  };
  const StillRoad* StillRoadNow();

  void CheckSpawnCar();
  // The lane index, 0 to 3, a new car with this box in the drawn lane goes to: the drawn
  // one when its stretch is free, else a free one of the same direction; -1 when none is.
  int FreeSpawnLane(int drawn, float offset, const Bounds& box) const;
  void FindBike();
  float BikeZ() const;

  Ref<Bike> bikeClass_;
  Ref<BoxCollider> bikeCollider_;
  bool reportedNoBike_ = false;
  bool reportedNoTemplates_ = false;
  uint64_t laneChanges_ = 0;
  StillRoad still_;
};

}  // namespace motovia
