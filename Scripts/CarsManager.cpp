// The traffic of a race. Cars appear 700 units ahead of the bike each time the race
// distance reaches a multiple of the level's spawn interval, while fewer than the level's
// limit are alive and where their lane has room, and go once they are 20 units behind the
// bike. The neighbour queries are linear scans of the live cars; each car asks them ten
// times a second, not every frame.
#include "Scripts/CarsManager.h"

#include <cmath>
#include <limits>

#include "Scripts/AudioManager.h"
#include "Scripts/Bike.h"
#include "Scripts/Car.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/RoadManager.h"
#include "platform/core/Collider.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
// A car this far behind the bike is out of sight for good.
constexpr float kBehindBike = 20;
// Close passes: less than this side-to-side clearance, this close along the road, at least
// this fast.
constexpr float kCloseClearance = 3;
constexpr float kCloseAlong = 10;
constexpr float kCloseSpeed = 80;
constexpr int kPointsPerLevel = 20;
constexpr float kCloseTextOffset = 300;
// Oncoming traffic on two-way roads keeps to the left of this x.
constexpr float kOncomingBelowX = 3;
constexpr float kLaneOffset = 2;
// A new car keeps this much road clear ahead of and behind it in its lane: a faster car
// behind, which learns of it only at its next look around, still brakes in time.
constexpr float kSpawnClearance = 20;
// Half the width of a lane: the lane centres lie 14 apart.
constexpr float kLaneHalfWidth = 7;

struct TrafficRate {
  int spawnRate;
  int maxCars;
};

TrafficRate RateFor(int trafficClass, bool travelMode) {
  switch (trafficClass) {
    case 2:
      return {30, 20};
    case 3:
      return travelMode ? TrafficRate{25, 25} : TrafficRate{20, 30};
    case 4:
      return travelMode ? TrafficRate{25, 25} : TrafficRate{18, 35};
    default:
      return {40, 10};
  }
}

bool IsTwoWayLevel() {
  const int index = LevelManager::level - 1;
  if (index < 0 || index >= static_cast<int>(LevelManager::levelsWays.size())) return false;
  return LevelManager::levelsWays[static_cast<size_t>(index)] == 2;
}

float ZOf(const Car& car) { return car.transform().position().z; }

// Half the car's length along z, from its box.
float HalfLength(const Car& car) {
  const BoxCollider* box = car.collider();
  return box ? box->bounds().extents().z : 0.0f;
}

}  // namespace

void CarsManager::Describe(TypeBuilder<CarsManager>& b) {
  b.Field("bike", &CarsManager::bike)
      .Field("carTemplates", &CarsManager::carTemplates)
      .Field("activeCars", &CarsManager::activeCars)
      .Field("carSpawnRate", &CarsManager::carSpawnRate)
      .Field("maxCars", &CarsManager::maxCars)
      .Field("carMerging", &CarsManager::carMerging)
      .Field("carSpawnedDistance", &CarsManager::carSpawnedDistance)
      .Field("zTopSpawn", &CarsManager::zTopSpawn)
      .Static("lane", &lane);
}

float CarsManager::LaneCentre(int laneNumber) {
  if (laneNumber < 1 || laneNumber > static_cast<int>(lane.size())) return 0;
  return lane[static_cast<size_t>(laneNumber - 1)];
}

// ---------------------------------------------------------------- set-up

void CarsManager::Start() {
  FindBike();
  lane = {-21, -7, 7, 21};
  SetTrafficRate();
  if (carTemplates.empty()) {
    reportedNoTemplates_ = true;
    Debug::Log("CarsManager: no car templates; the road stays empty");
  }
}

void CarsManager::FindBike() {
  if (GameObject* found = FindObject("bike")) bike = found;
  if (GameObject* b = bike.Get()) {
    bikeClass_ = b->GetComponent<Bike>();
    bikeCollider_ = b->GetComponent<BoxCollider>();
  }
}

float CarsManager::BikeZ() const { return bike ? bike->transform().position().z : 0.0f; }

void CarsManager::SetTrafficRate() {
  const int index = LevelManager::level - 1;
  int trafficClass = 1;
  if (index >= 0 && index < static_cast<int>(LevelManager::levelsTraffic.size())) {
    trafficClass = LevelManager::levelsTraffic[static_cast<size_t>(index)];
  } else {
    Debug::Log("CarsManager: no traffic class for level " + std::to_string(LevelManager::level) +
               "; light traffic");
  }
  const TrafficRate rate = RateFor(trafficClass, LevelManager::gameMode == 3);
  carSpawnRate = rate.spawnRate;
  maxCars = rate.maxCars;
}

// ---------------------------------------------------------------- every frame

void CarsManager::Update() {
  if (!bike) {
    // The race makes the bike in its own start, which may come after ours.
    FindBike();
    if (!bike && !reportedNoBike_) {
      reportedNoBike_ = true;
      Debug::Log("CarsManager: no scene object \"bike\"; cars appear ahead of the origin");
    }
  }
  CheckSpawnCar();
  CheckDeleteCar();
  GetCloseToBike(activeCars);
}

void CarsManager::CheckSpawnCar() {
  const float d = Game::distance;
  if (d == 0 || carSpawnRate <= 0 || carTemplates.empty()) return;
  if (std::fmod(d, static_cast<float>(carSpawnRate)) != 0) return;
  if (static_cast<int>(activeCars.size()) >= maxCars) return;
  const int index = Random::Range(0, static_cast<int>(carTemplates.size()));
  SpawnCar(index, d);
  carSpawnedDistance = d;
}

void CarsManager::SpawnCar(int carIndex, float distance) {
  // Several frames can show the same whole metre: one car for it.
  if (carSpawnedDistance == distance) return;
  if (carIndex < 0 || carIndex >= static_cast<int>(carTemplates.size())) return;
  const TemplateRef& templ = carTemplates[static_cast<size_t>(carIndex)];
  int i = Random::Range(0, 4);
  float offset = Random::Range(-kLaneOffset, kLaneOffset);
  GameObject* object =
      RoadManager::PlaceTemplate(templ, lane[static_cast<size_t>(i)] + offset, BikeZ() + zTopSpawn);
  if (!object) return;
  Car* car = object->GetComponent<Car>();
  if (!car) {
    Debug::Log("CarsManager: car template \"" + templ.name + "\" has no Car; it is left out");
    Destroy(*object);
    return;
  }
  const Vector3 placed = object->transform().position();
  Bounds box = car->collider() ? car->collider()->bounds() : Bounds{placed, placed};
  // A car as wide as a bus drawn right at the edge of its lane would stick out of it into
  // a car passing in the next one.
  const float room = std::fmax(kLaneHalfWidth - box.extents().x, 0.0f);
  if (std::fabs(offset) > room) {
    const float kept = std::copysign(room, offset);
    box.min.x += kept - offset;
    box.max.x += kept - offset;
    offset = kept;
  }
  // A car never appears over another: when its stretch of the drawn lane is taken it goes
  // to a free lane of the same direction, and with none free this car is not made.
  i = FreeSpawnLane(i, offset, box);
  if (i < 0) {
    Destroy(*object);
    return;
  }
  const float x = lane[static_cast<size_t>(i)] + offset;
  if (x != placed.x) object->transform().SetPosition({x, placed.y, placed.z});
  activeCars.push_back(car);
  // Generations are never reused, so the number names this car alone.
  object->SetName(std::to_string(object->id().generation));
  car->lane = i + 1;
  OnLanesChanged();
  car->goingTo = "top";
  if (x < kOncomingBelowX && IsTwoWayLevel()) {
    object->transform().SetLocalEulerAngles({0, 180, 0});
    car->goingTo = "down";
  }
}

int CarsManager::FreeSpawnLane(int drawn, float offset, const Bounds& box) const {
  // The stretch a new car needs: its own box and some clear road ahead and behind it.
  const auto fits = [&](int index) {
    Bounds area = box;
    const float shift = lane[static_cast<size_t>(index)] - lane[static_cast<size_t>(drawn)];
    area.min.x += shift;
    area.max.x += shift;
    area.min.z -= kSpawnClearance;
    area.max.z += kSpawnClearance;
    return LaneStretchFree(index + 1, area.min.z, area.max.z) && AreaFree(area);
  };
  if (fits(drawn)) return drawn;
  // The direction follows from the car's x, as for the drawn lane.
  const bool twoWay = IsTwoWayLevel();
  const auto oncoming = [&](int index) {
    return twoWay && lane[static_cast<size_t>(index)] + offset < kOncomingBelowX;
  };
  int free[4];
  int count = 0;
  for (int index = 0; index < 4; ++index)
    if (index != drawn && oncoming(index) == oncoming(drawn) && fits(index)) free[count++] = index;
  if (count == 0) return -1;
  return count == 1 ? free[0] : free[Random::Range(0, count)];
}

bool CarsManager::LaneStretchFree(int laneNumber, float zFrom, float zTo, const Car* except) const {
  for (const Ref<Car>& ref : activeCars) {
    const Car* other = ref.Get();
    if (!other || other == except) continue;
    // A car changing lanes takes room in the lane it leaves and in the one it goes to.
    const bool inLane =
        other->lane == laneNumber || (other->mergingLane && other->laneToMerge == laneNumber);
    if (!inLane) continue;
    const float z = ZOf(*other), half = HalfLength(*other);
    if (z + half > zFrom && z - half < zTo) return false;
  }
  return true;
}

bool CarsManager::AreaFree(const Bounds& area, const Car* except, int skipLane,
                           int alsoSkipLane) const {
  for (const Ref<Car>& ref : activeCars) {
    const Car* other = ref.Get();
    if (!other || other == except) continue;
    if (other->lane != 0 && (other->lane == skipLane || other->lane == alsoSkipLane)) continue;
    const BoxCollider* box = other->collider();
    if (!box) continue;
    // Seen from above: every car stands on the road, so heights always meet.
    const Bounds b = box->bounds();
    if (b.min.x < area.max.x && area.min.x < b.max.x && b.min.z < area.max.z &&
        area.min.z < b.max.z)
      return false;
  }
  return true;
}

void CarsManager::CheckDeleteCar() {
  const float bikeZ = BikeZ();
  for (int i = static_cast<int>(activeCars.size()) - 1; i >= 0; --i) {
    const Car* car = activeCars[static_cast<size_t>(i)].Get();
    if (!car || ZOf(*car) + kBehindBike < bikeZ) DeleteCar(i);
  }
}

void CarsManager::DeleteCar(int index) {
  if (index < 0 || index >= static_cast<int>(activeCars.size())) return;
  if (Car* car = activeCars[static_cast<size_t>(index)].Get()) {
    // Its lane change ends here; the other cars may change lanes again from this frame on.
    if (car->mergingLane) carMerging = false;
    Destroy(car->gameObject());
  }
  activeCars.erase(activeCars.begin() + index);
  OnLanesChanged();
}

// ---------------------------------------------------------------- neighbours

CarsManager::Relation CarsManager::ParseRelation(std::string_view direction) {
  if (direction == "Ahead") return Relation::Ahead;
  if (direction == "back") return Relation::Back;
  if (direction == "RightAhead") return Relation::RightAhead;
  if (direction == "RightBack") return Relation::RightBack;
  return Relation::None;
}

int CarsManager::GetRightLane(const Car& car) const { return car.RightLane(); }

// What a relation test needs of the asking car, worked out once per search.
struct CarsManager::Asker {
  float z;
  int heading;  // +1 "top", -1 "down", 0 anything else
  int lane;
  int rightLane;
};

CarsManager::Asker CarsManager::AskerOf(const Car& car) const {
  const int heading = car.goingTo == "top" ? 1 : car.goingTo == "down" ? -1 : 0;
  return {ZOf(car), heading, car.lane, GetRightLane(car)};
}

bool CarsManager::Related(const Asker& asker, const Car& other, float otherZ, Relation relation) {
  // Ahead and behind follow the asking car's direction; equal z is neither.
  const bool ahead = asker.heading > 0 ? otherZ > asker.z : asker.heading < 0 && otherZ < asker.z;
  const bool behind = asker.heading > 0 ? otherZ < asker.z : asker.heading < 0 && otherZ > asker.z;
  switch (relation) {
    case Relation::Ahead:
      return ahead && (other.lane == asker.lane || other.laneToMerge == asker.lane);
    case Relation::Back:
      return behind && other.lane == asker.lane;
    case Relation::RightAhead:
      return ahead && other.lane == asker.rightLane;
    case Relation::RightBack:
      return behind && other.lane == asker.rightLane;
    case Relation::None:
      return false;
  }
  return false;
}

bool CarsManager::TestOtherDirection(const Car& car, const Car& other,
                                     std::string_view direction) const {
  return Related(AskerOf(car), other, ZOf(other), ParseRelation(direction));
}

Car* CarsManager::Closest(const Car& car, const std::vector<Ref<Car>>& others,
                          Relation relation) const {
  if (relation == Relation::None) return nullptr;
  const Vector3 at = car.transform().position();
  const Asker asker = AskerOf(car);
  Car* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const Ref<Car>& ref : others) {
    Car* other = ref.Get();
    if (!other) continue;
    const Vector3 otherAt = other->transform().position();
    const float distance = glm::length(otherAt - at);
    if (distance < bestDistance && Related(asker, *other, otherAt.z, relation)) {
      best = other;
      bestDistance = distance;
    }
  }
  return best;
}

Car* CarsManager::GetClosestCar(const Car& car, const std::vector<Ref<Car>>& others,
                                std::string_view direction) const {
  return Closest(car, others, ParseRelation(direction));
}

float CarsManager::getCarsDistanceZ(const Car& selfCar, const Car& other) const {
  const float selfZ = ZOf(selfCar), otherZ = ZOf(other);
  const bool selfInFront = selfZ > otherZ;
  const Car& front = selfInFront ? selfCar : other;
  const Car& rear = selfInFront ? other : selfCar;
  return ((selfInFront ? selfZ : otherZ) - HalfLength(front)) -
         ((selfInFront ? otherZ : selfZ) + HalfLength(rear));
}

bool CarsManager::InLineAhead(const Car& car, const Car& other) const {
  const float dz = ZOf(other) - ZOf(car);
  const bool ahead = car.goingTo == "top" ? dz > 0 : car.goingTo == "down" && dz < 0;
  if (!ahead) return false;
  const BoxCollider* mine = car.collider();
  const BoxCollider* theirs = other.collider();
  if (!mine || !theirs) return false;
  const Bounds a = mine->bounds(), b = theirs->bounds();
  return a.min.x < b.max.x && b.min.x < a.max.x;
}

Car* CarsManager::UpdateNeighbour(Car& car, Relation relation, float& gap) {
  Car* found = Closest(car, activeCars, relation);
  gap = found ? getCarsDistanceZ(car, *found) : std::numeric_limits<float>::infinity();
  return found;
}

CarsManager::Neighbours CarsManager::UpdateNeighbours(Car& car) {
  const Vector3 at = car.transform().position();
  const Asker asker = AskerOf(car);
  Car* best[4] = {};
  if (asker.heading != 0) {
    if (asker.lane >= 1 && asker.lane <= 4 && asker.rightLane >= 0 && asker.rightLane <= 4)
      NearestOnStillRoad(asker, at, best);
    else
      NearestByScan(asker, at, best);
  }
  // getCarsDistanceZ, with the asking car's own place and length taken once.
  const float half = HalfLength(car);
  const auto gap = [&](const Car* found) {
    if (!found) return std::numeric_limits<float>::infinity();
    const float otherZ = ZOf(*found);
    const bool inFront = at.z > otherZ;
    const float otherHalf = HalfLength(*found);
    return inFront ? (at.z - half) - (otherZ + otherHalf) : (otherZ - otherHalf) - (at.z + half);
  };
  car.distFromAhead = gap(best[0]);
  car.distFromBack = gap(best[1]);
  car.distFromRightBack = gap(best[3]);
  car.distFromRightAhead = gap(best[2]);
  return {best[0], best[1], best[2], best[3]};
}

void CarsManager::NearestByScan(const Asker& asker, Vector3 at, Car* best[4]) const {
  // One pass over the cars instead of four: each relation keeps its own nearest, replaced
  // only by a strictly nearer car, in list order, exactly as four separate searches would.
  // The lanes are compared first, so the distance is measured only for cars that qualify.
  float bestDistance[4], bestSquare[4];
  for (float& d : bestDistance) d = std::numeric_limits<float>::infinity();
  for (float& d : bestSquare) d = std::numeric_limits<float>::infinity();
  const bool forward = asker.heading > 0;
  for (const Ref<Car>& ref : activeCars) {
    Car* other = ref.Get();
    if (!other) continue;
    const Vector3 otherAt = other->transform().position();
    // Worked out without branches: which way a car lies is anybody's guess.
    const unsigned up = otherAt.z > asker.z, down = otherAt.z < asker.z;
    const unsigned ahead = forward ? up : down, behind = forward ? down : up;
    const unsigned inLane = other->lane == asker.lane;
    const unsigned inRightLane = other->lane == asker.rightLane;
    const unsigned merging = other->laneToMerge == asker.lane;
    const unsigned related = (ahead & (inLane | merging)) | (behind & inLane) << 1 |
                             (ahead & inRightLane) << 2 | (behind & inRightLane) << 3;
    if (related == 0) continue;
    // The length is the root of this square, and the root never reverses an order: a
    // square no smaller than a best one's cannot give a strictly shorter length.
    const Vector3 apart = otherAt - at;
    const float square = glm::dot(apart, apart);
    unsigned nearer = 0;
    for (int r = 0; r < 4; ++r)
      nearer |= ((related >> r & 1u) & static_cast<unsigned>(square < bestSquare[r])) << r;
    if (nearer == 0) continue;
    const float distance = glm::length(apart);
    for (int r = 0; r < 4; ++r)
      if ((nearer >> r & 1) && distance < bestDistance[r]) {
        best[r] = other;
        bestDistance[r] = distance;
        bestSquare[r] = square;
      }
  }
}

const CarsManager::StillRoad* CarsManager::StillRoadNow() {
  const uint64_t pass = gameObject().engine().timedCallsPass();
  if (pass == 0) return nullptr;  // cars move between asks: each looks for itself
  if (still_.pass != pass || still_.moves != Transform::ChangeCount() ||
      still_.laneChanges != laneChanges_ || still_.cars != activeCars.data() ||
      still_.count != activeCars.size()) {
    still_.pass = pass;
    still_.moves = Transform::ChangeCount();
    still_.laneChanges = laneChanges_;
    still_.cars = activeCars.data();
    still_.count = activeCars.size();
    still_.usable = true;
    for (std::vector<Standing>& cars : still_.inLane) cars.clear();
    still_.mergingInto.clear();
    for (size_t i = 0; i < activeCars.size() && still_.usable; ++i) {
      Car* other = activeCars[i].Get();
      if (!other) continue;
      if (other->lane < 1 || other->lane > 4) {
        still_.usable = false;  // a car between lanes: only the plain look knows it
        break;
      }
      const Standing standing{other, other->transform().position(), other->laneToMerge,
                              static_cast<uint32_t>(i)};
      still_.inLane[other->lane - 1].push_back(standing);
      if (other->laneToMerge != other->lane && other->laneToMerge >= 1 && other->laneToMerge <= 4)
        still_.mergingInto.push_back(standing);
    }
  }
  return still_.usable ? &still_ : nullptr;
}

void CarsManager::NearestOnStillRoad(const Asker& asker, Vector3 at, Car* best[4]) {
  const StillRoad* road = StillRoadNow();
  if (!road) {
    NearestByScan(asker, at, best);
    return;
  }
  // The cars of the two lanes asked about, and those on their way into the car's own lane:
  // the same nearest cars as the plain look finds among all of them, the earlier in the
  // list of two that are equally near.
  float bestDistance[4];
  uint32_t bestOrder[4] = {};
  for (float& d : bestDistance) d = std::numeric_limits<float>::infinity();
  const bool forward = asker.heading > 0;
  const auto consider = [&](const Standing& other, int relation) {
    const float distance = glm::length(other.at - at);
    if (distance < bestDistance[relation] ||
        (best[relation] && distance == bestDistance[relation] &&
         other.order < bestOrder[relation])) {
      best[relation] = other.car;
      bestDistance[relation] = distance;
      bestOrder[relation] = other.order;
    }
  };
  const auto look = [&](const std::vector<Standing>& cars, int aheadRelation, int behindRelation) {
    for (const Standing& other : cars) {
      const bool up = other.at.z > asker.z, down = other.at.z < asker.z;
      if (forward ? up : down) {
        if (aheadRelation >= 0) consider(other, aheadRelation);
      } else if (forward ? down : up) {
        if (behindRelation >= 0) consider(other, behindRelation);
      }
    }
  };
  look(road->inLane[asker.lane - 1], 0, 1);
  for (const Standing& other : road->mergingInto)
    if (other.laneToMerge == asker.lane && (forward ? other.at.z > asker.z : other.at.z < asker.z))
      consider(other, 0);
  if (asker.rightLane != 0) look(road->inLane[asker.rightLane - 1], 2, 3);
}

Car* CarsManager::UpdateClosestAhead(Car& car) {
  return UpdateNeighbour(car, Relation::Ahead, car.distFromAhead);
}
Car* CarsManager::UpdateClosestBack(Car& car) {
  return UpdateNeighbour(car, Relation::Back, car.distFromBack);
}
Car* CarsManager::UpdateClosestRightAhead(Car& car) {
  return UpdateNeighbour(car, Relation::RightAhead, car.distFromRightAhead);
}
Car* CarsManager::UpdateClosestRightBack(Car& car) {
  return UpdateNeighbour(car, Relation::RightBack, car.distFromRightBack);
}

// ---------------------------------------------------------------- close passes

void CarsManager::GetCloseToBike(const std::vector<Ref<Car>>& cars) {
  if (Game::raceFinish) return;
  const GameObject* bikeObject = bike.Get();
  const Bike* rider = bikeClass_.Get();
  if (!bikeObject || !rider) return;
  const BoxCollider* bikeBox = bikeCollider_.Get();
  const float bikeHalfWidth = bikeBox ? bikeBox->bounds().extents().x : 0.0f;
  const Vector3 bikeAt = bikeObject->transform().position();
  // Collect first: a reward may make objects, and the list must not change under the loop.
  std::vector<Car*> passed;
  for (const Ref<Car>& ref : cars) {
    Car* car = ref.Get();
    if (!car) continue;
    // The cheap tests first: the box is measured only for cars alongside.
    const Vector3 at = car->transform().position();
    if (!(std::fabs(at.z - bikeAt.z) < kCloseAlong)) continue;
    if (rider->fell || car->closeToBike || !(rider->speed >= kCloseSpeed)) continue;
    const BoxCollider* box = car->collider();
    const float carHalfWidth = box ? box->bounds().extents().x : 0.0f;
    if (!(std::fabs(at.x - bikeAt.x) - carHalfWidth < bikeHalfWidth + kCloseClearance)) continue;
    passed.push_back(car);
  }
  for (Car* car : passed) {
    // An oncoming car closes at the sum of the two speeds.
    const float closing =
        car->goingTo == "down" ? rider->speed + car->speed : rider->speed - car->speed;
    int level = RoundToEven(closing / 100);
    if (level < 1) level = 1;
    if (level > 2) level = 2;
    const std::string side = bikeAt.x < car->transform().position().x ? "right" : "left";
    CreateCloseToBike(side, level);
    car->closeToBike = true;
  }
}

void CarsManager::CreateCloseToBike(const std::string& side, int level) {
  const int points = kPointsPerLevel * level;
  const float x = side == "right" ? kCloseTextOffset : -kCloseTextOffset;
  GameObject* holder = FindObject("PopupManager");
  if (PopupManager* popups = holder ? holder->GetComponent<PopupManager>() : nullptr)
    popups->CreateTxtClose(x, points);
  else
    Debug::Log("close " + std::to_string(points));
  Game::AddOvertake();
  Game::UpdateCloseOvertakesPoints(points);
  DataManager::UpdateAchievement("CLOSE", 1);
  float pitch = 0.6f;
  if (level > 1) pitch = std::fmin(static_cast<float>(level / 2), 1.3f);
  AudioManager::Play("passingBy", pitch);
}

}  // namespace motovia
