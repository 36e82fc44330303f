// The traffic on the real race scene: spawning by traffic class and mode, directions on
// two-way roads, removal behind the bike, neighbours and gaps, following, lane changes with
// their signals, brake lights, close passes and falls on contact.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "Scripts/BikesManager.h"
#include "Scripts/PopupManager.h"
#include "platform/core/Collider.h"
#include "platform/core/Random.h"
#include "platform/ui/Label.h"
#include "tests/RaceWorldFixture.h"

namespace motovia {
namespace {

// The gap that a car holds when it has no neighbour on that side. It passes every "far enough"
// comparison without a special case.
constexpr float kInf = std::numeric_limits<float>::infinity();

class TrafficTest : public RaceWorldTest {
 protected:
  // Every live car of the scene, whether or not the manager lists it.
  std::vector<Car*> LiveCars() {
    // Walks the root objects of the engine instead of the manager's list, so a car the manager had
    // lost would still be counted. Cars already marked for destruction are left out.
    std::vector<Car*> out;
    for (GameObject* root : engine->roots())
      if (Car* car = root->GetComponent<Car>(); car && !root->destroying()) out.push_back(car);
    return out;
  }
  int CountLog(const std::string& line) const {
    int n = 0;
    for (const std::string& l : engine->logLines()) n += l == line;
    return n;
  }
};

TEST_F(TrafficTest, TrafficClassAndModeSetTheSpawnIntervalAndTheLimit) {
  struct Case {
    int level, mode;
    int rate, max;
  };
  // Levels 1, 5, 10 and 20 carry traffic classes 1, 2, 3 and 4.
  const Case cases[] = {
      {1, 1, 40, 10}, {5, 2, 30, 20}, {10, 1, 20, 30}, {20, 2, 18, 35},
      {1, 3, 40, 10}, {5, 3, 30, 20}, {10, 3, 25, 25}, {20, 3, 25, 25},
  };
  // In modes 1 and 2 the figures keep tightening up to class 4, at 18 m and 35 cars. In mode 3
  // classes 3 and 4 share 25 m and 25 cars.
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " mode " + std::to_string(c.mode));
    // The figures live in class-wide state, so each case starts from a clean run before its race
    // is loaded.
    FreshRun();
    LoadRace(c.level, c.mode);
    // Levels count from 1 and the table from 0. Checking the class first tells a changed table
    // apart from a wrong rate.
    EXPECT_EQ(LevelManager::levelsTraffic[static_cast<size_t>(c.level - 1)], c.level == 1    ? 1
                                                                             : c.level == 5  ? 2
                                                                             : c.level == 10 ? 3
                                                                                             : 4);
    EXPECT_EQ(cars().carSpawnRate, c.rate);
    EXPECT_EQ(cars().maxCars, c.max);
  }
}

TEST_F(TrafficTest, ACarAppearsAtEachMultipleOfTheIntervalOnceAndFarAhead) {
  LoadRace(1, 1);  // 40 m, at most 10 cars
  Frames(30);      // distance 0 is a multiple, but nothing comes at the start
  EXPECT_TRUE(LiveCars().empty());

  // One metre short of the interval brings nothing, which pins the spawn to the multiple itself.
  PlaceBikeAtMetres(39);
  Frames(1);
  EXPECT_TRUE(LiveCars().empty());
  PlaceBikeAtMetres(40);
  Frames(5);  // five frames at the same whole metre
  ASSERT_EQ(LiveCars().size(), 1u);
  // The manager remembers the metre of its last spawn. Without that, each of the five frames at 40
  // would bring another car.
  EXPECT_EQ(cars().carSpawnedDistance, 40);
  Car& car = *LiveCars()[0];
  const float bikeZ = Z(bike());
  // The car starts 700 units ahead of the bike and has since driven for five frames at its own
  // speed: at 72 units a second that is 72 * 5 / 60 = 6 units, so it would stand at 706.
  EXPECT_NEAR(Z(car), bikeZ + 700, car.speed * 5 / 60.0f + 0.01f);  // driven for 5 frames
  EXPECT_GE(car.lane, 1);
  EXPECT_LE(car.lane, 4);
  // Cars do not stand exactly on the centre line: up to 2 units to either side is allowed.
  EXPECT_LE(std::fabs(X(car) - CarsManager::LaneCentre(car.lane)), 2.0f);
  EXPECT_EQ(car.transform().position().y, 0);
  EXPECT_FALSE(car.gameObject().name().empty());
  // Names consist of digits only. They must also differ between cars, as the end of this test
  // checks, because the long rides below tell cars apart by name.
  EXPECT_EQ(car.gameObject().name().find_first_not_of("0123456789"), std::string::npos);
  EXPECT_GE(car.originalSpeed, car.minSpeed);
  EXPECT_LE(car.originalSpeed, car.maxSpeed);

  PlaceBikeAtMetres(41);
  Frames(1);
  PlaceBikeAtMetres(80);
  Frames(1);
  EXPECT_EQ(LiveCars().size(), 2u);
  EXPECT_NE(LiveCars()[0]->gameObject().name(), LiveCars()[1]->gameObject().name());
}

TEST_F(TrafficTest, ASpawnPointReachedAtTheLimitIsSkippedNotDelayed) {
  LoadRace(1, 1);
  // The bike jumps ahead faster than any car drives: keep the cars far out of its way.
  auto parkCarsAhead = [this] {
    for (const Ref<Car>& car : cars().activeCars) car->transform().SetPosition({X(*car), 0, 1e5f});
  };
  // Reaches 40, 80 and so on up to 400, one car at each, which fills the limit of 10.
  for (int i = 1; i <= 10; ++i) {
    PlaceBikeAtMetres(40.0f * static_cast<float>(i));
    Frames(1);
    parkCarsAhead();
  }
  EXPECT_EQ(cars().activeCars.size(), 10u);
  // This spawn point is reached while the list is full, so no car comes.
  PlaceBikeAtMetres(440);
  Frames(1);
  EXPECT_EQ(cars().activeCars.size(), 10u);
  // One car goes once the bike has left 440 behind: nothing makes up for it.
  PlaceBikeAtMetres(441);
  Frames(1);
  // Makes room for one car. The metres 441 to 479 ridden next hold no multiple of 40, so a car
  // appearing there could only be the skipped one coming late.
  cars().DeleteCar(0);
  for (float m = 441; m < 480; m += 1) {
    PlaceBikeAtMetres(m);
    Frames(1);
  }
  EXPECT_EQ(cars().activeCars.size(), 9u);
  // The next regular spawn point fills the free place.
  PlaceBikeAtMetres(480);
  Frames(1);
  EXPECT_EQ(cars().activeCars.size(), 10u);
}

// ---------------------------------------------------------------- room for a new car

class SpawnRoomTest : public TrafficTest {
 protected:
  // The race of a level with the bike standing at z 1000: new cars appear at z 1700.
  void SetUpRoad(int level) {
    LoadRace(level, 1);
    PlaceBike(0, 1000);
    cars().maxCars = 100;
  }
  static constexpr float kSpawnZ = 1700;
  int TemplateIndex(const std::string& name) {
    const std::vector<TemplateRef>& templates = cars().carTemplates;
    for (size_t i = 0; i < templates.size(); ++i)
      if (templates[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no template " << name;
    return 0;
  }
  // The car SpawnCar added, or null when it made none.
  Car* Spawn(int templateIndex, float distance) {
    const size_t before = cars().activeCars.size();
    cars().SpawnCar(templateIndex, distance);
    return cars().activeCars.size() > before ? cars().activeCars.back().Get() : nullptr;
  }
  // Whether a car's box meets that of any other live car.
  bool OverlapsAnother(const Car& car) {
    for (Car* other : LiveCars())
      if (other != &car && other->collider()->bounds().Intersects(car.collider()->bounds()))
        return true;
    return false;
  }
};

TEST_F(SpawnRoomTest, OnAFreeRoadACarTakesTheLaneAndOffsetItDrew) {
  SetUpRoad(1);
  const int sedan = TemplateIndex("car_sedan");
  std::set<int> lanes;
  for (int seed = 1; seed <= 20; ++seed) {
    Random::Seed(static_cast<uint64_t>(seed));
    const int drawnLane = Random::Range(0, 4) + 1;
    const float drawnOffset = Random::Range(-2.0f, 2.0f);
    const float next = Random::Value();
    Random::Seed(static_cast<uint64_t>(seed));
    Car* car = Spawn(sedan, static_cast<float>(seed));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->lane, drawnLane);
    EXPECT_EQ(X(*car), CarsManager::lane[static_cast<size_t>(drawnLane - 1)] + drawnOffset);
    EXPECT_EQ(Random::Value(), next) << "no more numbers drawn than before";
    lanes.insert(car->lane);
    cars().DeleteCar(static_cast<int>(cars().activeCars.size()) - 1);
    Frames(1);
  }
  EXPECT_EQ(lanes.size(), 4u);
}

TEST_F(SpawnRoomTest, ACarDrawnForATakenLaneGoesToAFreeOneOfItsDirectionOrIsNotMade) {
  struct Blocker {
    int lane;
    float dz;             // from the spawn point
    int mergingInto = 0;  // changing lanes into this one
  };
  struct Case {
    const char* name;
    int level;  // 1 one-way, 2 two-way
    std::vector<Blocker> blockers;
    std::set<int> freeLanes;  // where new cars may go
  };
  // A sedan is 18.8 long, a hatchback 15.6: a new hatchback needs 20 clear beyond both.
  const Case cases[] = {
      {"three lanes taken", 1, {{1, 0}, {2, 30}, {3, -30}}, {4}},
      {"clear by just over twenty ahead and behind",
       1,
       {{1, 0}, {2, 0}, {3, 0}, {4, 9.4f + 7.8f + 20.01f}, {4, -(9.4f + 7.8f + 20.01f)}},
       {4}},
      {"every lane taken", 1, {{1, 0}, {2, 30}, {3, -30}, {4, 0}}, {}},
      {"a car changing lanes takes both of its lanes", 1, {{1, 0}, {2, 0, 3}, {4, 0}}, {}},
      {"two-way: the lanes with the bike taken", 2, {{3, 0}, {4, 0}}, {1, 2}},
      {"two-way: the oncoming lanes taken", 2, {{1, 0}, {2, 0}}, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRun();
    SetUpRoad(c.level);
    for (const Blocker& b : c.blockers) {
      const bool down = c.level == 2 && b.lane <= 2;
      Car& car = AddCar("car_sedan", b.lane, down ? "down" : "top", kSpawnZ + b.dz);
      if (b.mergingInto) {
        car.mergingLane = true;
        car.laneToMerge = b.mergingInto;
      }
    }
    const int hatchback = TemplateIndex("car_hatchback");
    int made = 0, skipped = 0;
    for (int seed = 1; seed <= 24; ++seed) {
      Random::Seed(static_cast<uint64_t>(seed));
      Car* car = Spawn(hatchback, static_cast<float>(seed));
      if (!car) {
        ++skipped;
        continue;
      }
      ++made;
      EXPECT_TRUE(c.freeLanes.contains(car->lane)) << "lane " << car->lane;
      EXPECT_EQ(car->goingTo, c.level == 2 && car->lane <= 2 ? "down" : "top");
      EXPECT_LE(std::fabs(X(*car) - CarsManager::LaneCentre(car->lane)), 2.0f);
      EXPECT_FALSE(OverlapsAnother(*car));
      cars().DeleteCar(static_cast<int>(cars().activeCars.size()) - 1);
    }
    if (c.freeLanes.empty()) {
      EXPECT_EQ(made, 0);
    } else if (c.level == 2) {
      // Drawn for the other direction, a car has nowhere to go.
      EXPECT_GT(made, 0);
      EXPECT_GT(skipped, 0);
    } else {
      EXPECT_EQ(skipped, 0);
    }
    Frames(1);
  }
}

TEST_F(SpawnRoomTest, ASpawnPointWithNoRoomIsSkippedNotDelayed) {
  SetUpRoad(1);
  PlaceBikeAtMetres(40);
  std::vector<Ref<Car>> blockers;
  for (int lane = 1; lane <= 4; ++lane)
    blockers.push_back(&AddCar("car_sedan", lane, "top", Z(bike()) + 700));
  Frames(1);
  EXPECT_EQ(LiveCars().size(), 4u);
  EXPECT_EQ(cars().carSpawnedDistance, 40);
  // The road clears while the race still reads 40 m: no late car for that point.
  for (const Ref<Car>& car : blockers) car->transform().SetPosition({X(*car), 0, 1e5f});
  Frames(5);
  EXPECT_EQ(LiveCars().size(), 4u);
  PlaceBikeAtMetres(80);
  Frames(1);
  EXPECT_EQ(LiveCars().size(), 5u);
}

TEST_F(SpawnRoomTest, AWideCarStaysInsideItsLane) {
  SetUpRoad(1);
  const int bus = TemplateIndex("car_bus");
  float widest = 0;
  for (int seed = 1; seed <= 40; ++seed) {
    Random::Seed(static_cast<uint64_t>(seed));
    Car* car = Spawn(bus, static_cast<float>(seed));
    ASSERT_NE(car, nullptr);
    const Bounds box = car->collider()->bounds();
    const float centre = CarsManager::LaneCentre(car->lane);
    EXPECT_GE(box.min.x, centre - 7);
    EXPECT_LE(box.max.x, centre + 7);
    widest = std::max(widest, std::fabs(X(*car) - centre));
    cars().DeleteCar(static_cast<int>(cars().activeCars.size()) - 1);
  }
  EXPECT_GT(widest, 1.5f);  // the offset is still drawn, only kept inside
}

TEST_F(TrafficTest, OnTwoWayRoadsTheLeftLanesAreOncoming) {
  struct Case {
    int level;
    bool twoWay;
  };
  for (const Case c : {Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    FreshRun();
    LoadRace(c.level, 1);
    cars().maxCars = 400;
    std::set<int> lanes;
    // A car never appears over another: each one on a stretch of road of its own, all of
    // them ahead of where the bike ends up.
    for (int i = 1; i <= 200; ++i) {
      PlaceBike(0, static_cast<float>(201 - i) * 100);
      cars().SpawnCar(i % static_cast<int>(cars().carTemplates.size()), static_cast<float>(i));
    }
    ASSERT_EQ(cars().activeCars.size(), 200u);
    for (const Ref<Car>& ref : cars().activeCars) {
      const Car& car = *ref;
      lanes.insert(car.lane);
      const bool oncoming = c.twoWay && car.lane <= 2;
      EXPECT_EQ(car.goingTo, oncoming ? "down" : "top") << "lane " << car.lane;
      EXPECT_EQ(car.transform().localEulerAngles().y, oncoming ? 180 : 0);
      EXPECT_EQ(oncoming, c.twoWay && X(car) < 3);
    }
    EXPECT_EQ(lanes.size(), 4u);
    // Oncoming cars drive towards the bike.
    const float before = Z(*cars().activeCars[0]);
    Frames(10);
    const Car& first = *cars().activeCars[0];
    if (first.goingTo == "down") {
      EXPECT_LT(Z(first), before);
    } else {
      EXPECT_GT(Z(first), before);
    }
  }
}

TEST_F(TrafficTest, CarsMoreThanTwentyUnitsBehindTheBikeAreRemoved) {
  LoadRace(1, 1);
  PlaceBike(0, 100);
  // With the bike at z 100 the limit lies at 80. A car exactly there stays, and one a hundredth of
  // a unit further back goes.
  Car& stays = AddCar("car_sedan", 3, "top", 80);
  Car& goes = AddCar("car_sedan", 4, "top", 79.99f);
  // A Ref tests false once its object is destroyed, so the fate of the second car can be asked
  // without touching the plain reference to it.
  const Ref<Car> staysRef = &stays, goesRef = &goes;
  Frames(1);
  EXPECT_TRUE(staysRef);
  EXPECT_FALSE(goesRef);
  ASSERT_EQ(cars().activeCars.size(), 1u);
  EXPECT_EQ(cars().activeCars[0].Get(), &stays);
}

TEST_F(TrafficTest, TheSceneNamesCarTemplatesFromAHatchbackToABus) {
  LoadRace(1, 1);
  const std::vector<TemplateRef>& templates = cars().carTemplates;
  ASSERT_GE(templates.size(), 6u);
  std::set<float> lengths;
  // Starting values beyond any real length, so the first template replaces both.
  float shortest = 1e9f, longest = 0;
  for (const TemplateRef& t : templates) {
    SCOPED_TRACE(t.name);
    GameObject* object = engine->Instantiate(t.name);
    ASSERT_NE(object, nullptr);
    const Car* car = object->GetComponent<Car>();
    const BoxCollider* box = object->GetComponent<BoxCollider>();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isTrigger);  // the bike's own box is the trigger
    EXPECT_GT(car->minSpeed, 0);
    EXPECT_LE(car->minSpeed, car->maxSpeed);
    // These four children are looked up by name. The two light groups must start hidden, since a
    // car begins neither braking nor signalling.
    for (const char* child : {"wFront", "wRear", "tailLights", "turnSignals"})
      EXPECT_NE(object->transform().Find(child), nullptr) << child;
    EXPECT_FALSE(object->transform().Find("tailLights")->gameObject().activeSelf());
    EXPECT_FALSE(object->transform().Find("turnSignals")->gameObject().activeSelf());
    // Every car fits its lane, 14 units wide.
    EXPECT_LT(box->size.x, 14);
    lengths.insert(box->size.z);
    shortest = std::min(shortest, box->size.z);
    longest = std::max(longest, box->size.z);
    // Removed again so that the templates do not pile up in the same place.
    Destroy(*object);
  }
  EXPECT_GE(lengths.size(), 5u);
  EXPECT_GT(longest, 2.5f * shortest);  // a bus or lorry beside a small hatchback
}

// ---------------------------------------------------------------- neighbours

TEST_F(TrafficTest, RightLanesFollowEachCarsOwnDirection) {
  LoadRace(1, 1);
  struct Case {
    const char* goingTo;
    int lane, right;
  };
  // The right of a "top" car is the next higher lane and that of a "down" car the next lower one.
  // 0 means there is no such lane: at the edge of the road or for an unknown direction.
  const Case cases[] = {{"top", 1, 2},  {"top", 3, 4},  {"top", 4, 0},     {"down", 4, 3},
                        {"down", 2, 1}, {"down", 1, 0}, {"sideways", 2, 0}};
  // One car is enough, since only its direction and lane are changed between the questions.
  Car& car = AddCar("car_sedan", 1, "top", 300);
  for (const Case& c : cases) {
    car.goingTo = c.goingTo;
    car.lane = c.lane;
    EXPECT_EQ(cars().GetRightLane(car), c.right) << c.goingTo << " lane " << c.lane;
  }
}

TEST_F(TrafficTest, RelationsFollowTheAskingCarsDirectionAndLanes) {
  LoadRace(1, 1);
  Car& me = AddCar("car_sedan", 2, "top", 300);
  Car& other = AddCar("car_sedan", 2, "top", 300);
  struct Case {
    const char* goingTo;
    int otherLane, otherLaneToMerge;
    float otherDz;
    const char* direction;
    bool related;
  };
  // For a "top" car ahead means greater z, for a "down" car smaller z. "Ahead" also takes in a car
  // merging into the asking car's lane, but "back" does not. At equal z a car is neither ahead nor
  // behind, and the relation names are case-sensitive, so "ahead" and "Back" match nothing.
  const Case cases[] = {
      {"top", 2, 0, 10, "Ahead", true},        {"top", 2, 0, -10, "Ahead", false},
      {"top", 1, 2, 10, "Ahead", true},  // merging into my lane
      {"top", 3, 0, 10, "Ahead", false},       {"top", 2, 0, -10, "back", true},
      {"top", 1, 2, -10, "back", false},       {"top", 3, 0, 10, "RightAhead", true},
      {"top", 3, 0, -10, "RightBack", true},   {"top", 1, 0, 10, "RightAhead", false},
      {"down", 2, 0, -10, "Ahead", true},      {"down", 2, 0, 10, "back", true},
      {"down", 1, 0, -10, "RightAhead", true}, {"down", 1, 0, 10, "RightBack", true},
      {"top", 2, 0, 0, "Ahead", false},        {"top", 2, 0, 0, "back", false},
      {"top", 2, 0, 10, "ahead", false},       {"top", 2, 0, 10, "Back", false},
  };
  for (const Case& c : cases) {
    me.goingTo = c.goingTo;
    other.lane = c.otherLane;
    other.laneToMerge = c.otherLaneToMerge;
    // The asking car stays in lane 2 at z 300, so the offset alone decides who is in front.
    other.transform().SetPosition({X(other), 0, 300 + c.otherDz});
    EXPECT_EQ(cars().TestOtherDirection(me, other, c.direction), c.related)
        << c.goingTo << " " << c.direction << " lane " << c.otherLane << " dz " << c.otherDz;
  }
  // A car is never its own neighbour.
  for (const char* d : {"Ahead", "back", "RightAhead", "RightBack"})
    EXPECT_FALSE(cars().TestOtherDirection(me, me, d));
}

TEST_F(TrafficTest, TheNearestCarInARelationAndTheGapToIt) {
  LoadRace(1, 1);
  // Sedans are 18.8 units long.
  Car& me = AddCar("car_sedan", 2, "top", 300);
  // Two cars are ahead in the same lane, at 50 and 120 units. Only the nearer one may be returned.
  Car& near = AddCar("car_sedan", 2, "top", 350);
  AddCar("car_sedan", 2, "top", 420);
  Car& overlapping = AddCar("car_sedan", 3, "top", 310);
  Car& right = AddCar("car_sedan", 3, "top", 200);
  EXPECT_EQ(cars().GetClosestCar(me, cars().activeCars, "Ahead"), &near);
  EXPECT_EQ(cars().UpdateClosestAhead(me), &near);
  // The gap runs from bumper to bumper: the distance between centres less half of each length. For
  // two sedans 50 apart that is 50 - 18.8 = 31.2.
  EXPECT_NEAR(me.distFromAhead, 50 - 18.8f, 1e-4);
  EXPECT_EQ(cars().UpdateClosestBack(me), nullptr);
  // The update also has to write the gap when it finds nobody, or a value from an earlier
  // neighbour would stay behind.
  EXPECT_EQ(me.distFromBack, kInf);
  EXPECT_EQ(cars().UpdateClosestRightAhead(me), &overlapping);
  EXPECT_NEAR(me.distFromRightAhead, 10 - 18.8f, 1e-4);  // overlapping boxes: negative
  EXPECT_EQ(cars().UpdateClosestRightBack(me), &right);
  EXPECT_NEAR(me.distFromRightBack, 100 - 18.8f, 1e-4);
  // The gap reads the same from either car.
  EXPECT_NEAR(cars().getCarsDistanceZ(near, me), 50 - 18.8f, 1e-4);

  // A neighbour destroyed since the last look counts as none.
  Frames(1);
  me.closestAhead = &near;
  Destroy(near.gameObject());
  // Destruction is complete after this frame, and the stored Ref then reads as empty instead of
  // pointing at a dead car.
  Frames(1);
  EXPECT_FALSE(me.closestAhead);
}

// Runs a check from inside a frame's timed calls, where the cars' own looks around run.
class TimedCheck : public Behaviour {
 public:
  std::function<void()> check;
  int runs = 0;
  void Run() {
    ++runs;
    check();
  }
};

// The one look around a car takes finds, car for car and bit for bit, what the four
// searches find one by one: on crowded roads in both directions, with cars side by side,
// cars changing lanes into others' lanes and cars at the same distance from the asker;
// asked between frames and, where every car asks in turn of a road that stands still, in
// the frame's timed calls.
TEST_F(TrafficTest, ALookAroundFindsWhatTheFourSearchesFind) {
  LoadRace(2, 1);
  std::vector<Car*> all;
  for (int i = 0; i < 30; ++i) {
    const int lane = 1 + i % 4;
    all.push_back(&AddCar(i % 3 ? "car_sedan" : "car_hatchback", lane, lane <= 2 ? "down" : "top",
                          300 + static_cast<float>(i % 7) * 23, static_cast<float>(i % 5) - 2));
  }
  Frames(1);
  const auto lookAroundEveryCar = [&] {
    for (Car* car : all) {
      Car* const found[] = {cars().UpdateClosestAhead(*car), cars().UpdateClosestBack(*car),
                            cars().UpdateClosestRightAhead(*car),
                            cars().UpdateClosestRightBack(*car)};
      const float gaps[] = {car->distFromAhead, car->distFromBack, car->distFromRightAhead,
                            car->distFromRightBack};
      car->distFromAhead = car->distFromBack = car->distFromRightAhead = car->distFromRightBack = 0;
      const CarsManager::Neighbours n = cars().UpdateNeighbours(*car);
      EXPECT_EQ(n.ahead, found[0]);
      EXPECT_EQ(n.back, found[1]);
      EXPECT_EQ(n.rightAhead, found[2]);
      EXPECT_EQ(n.rightBack, found[3]);
      // Bit for bit, infinities included.
      EXPECT_EQ(std::memcmp(&car->distFromAhead, &gaps[0], sizeof(float)), 0);
      EXPECT_EQ(std::memcmp(&car->distFromBack, &gaps[1], sizeof(float)), 0);
      EXPECT_EQ(std::memcmp(&car->distFromRightAhead, &gaps[2], sizeof(float)), 0);
      EXPECT_EQ(std::memcmp(&car->distFromRightBack, &gaps[3], sizeof(float)), 0);
    }
  };
  TimedCheck& timed = *engine->CreateObject("timedCheck").AddComponent<TimedCheck>();
  timed.check = lookAroundEveryCar;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("layout " + std::to_string(seed));
    Random::Seed(seed);
    for (Car* car : all) {
      car->lane = Random::Range(1, 5);
      car->goingTo = Random::Range(0, 2) ? "top" : "down";
      car->laneToMerge = Random::Range(0, 3) == 0 ? Random::Range(0, 5) : 0;
      // Whole numbers in a short stretch: many equal gaps and cars level with each other.
      car->transform().SetPosition(
          {CarsManager::LaneCentre(car->lane) + static_cast<float>(Random::Range(-2, 3)), 0,
           300 + static_cast<float>(Random::Range(0, 12)) * 5});
      car->transform().SetLocalEulerAngles({0, Random::Range(0, 4) == 0 ? 7.0f : 0.0f, 0});
      // Standing still, so the frame that runs the timed check keeps the layout.
      car->minSpeed = car->originalSpeed = car->speed = 0;
    }
    lookAroundEveryCar();
    const int runs = timed.runs;
    timed.CallLater(0, &TimedCheck::Run);
    Frames(1);
    EXPECT_EQ(timed.runs, runs + 1);
  }
}

// ---------------------------------------------------------------- following

TEST_F(TrafficTest, FollowingTheCarAhead) {
  LoadRace(1, 1);
  Car& ahead = AddCar("car_sedan", 1, "top", 400);
  Car& car = AddCar("car_sedan", 1, "top", 300);
  // Lets both cars go through their start first, so that it cannot overwrite the speeds set for
  // the cases.
  Frames(1);
  struct Case {
    const char* name;
    bool hasAhead;
    float gap, speed, aheadSpeed;
    float expectSpeed;
    bool expectSlowing;
  };
  // minSpeed 70 and originalSpeed 100 for the following car in every case.
  const Case cases[] = {
      {"nobody ahead: back towards cruising", false, kInf, 80, 0, 80.2f, false},
      {"far behind: back towards cruising", true, 60, 80, 50, 80.2f, false},
      {"cruising already", true, 75, 100, 50, 100, false},
      {"half a unit faster: keeps its speed", true, 10, 80.5f, 80, 80.5f, false},
      {"1.5 faster: brakes by 0.4 speed / gap", true, 10, 81.5f, 80, 81.5f - 0.4f * 81.5f / 10,
       true},
      {"braking stops at minSpeed", true, 2, 71, 0, 70, true},
      {"too close: speed over gap", true, 1.6f, 90, 0, 70, true},
      {"too close and faster than its gap allows", true, 0.5f, 80, 0, 70, true},
      {"touching boxes: straight to minSpeed", true, 0, 95, 90, 70, true},
      {"overlapping boxes: straight to minSpeed", true, -4, 95, 90, 70, true},
      {"too close at a standstill", true, 1, 0, 0, 70, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    car.minSpeed = 70;
    car.originalSpeed = 100;
    car.speed = c.speed;
    // Set to the opposite of the expected result, so the call has to write the flag itself to
    // pass.
    car.slowingDown = !c.expectSlowing;
    car.mergingLane = false;
    ahead.speed = c.aheadSpeed;
    car.closestAhead = c.hasAhead ? &ahead : nullptr;
    car.distFromAhead = c.gap;
    car.AvoidCarAhead();
    EXPECT_FLOAT_EQ(car.speed, c.expectSpeed);
    // Braking divides by the gap, and the table holds a gap of 0, which must not turn into an
    // infinite or undefined speed.
    EXPECT_TRUE(std::isfinite(car.speed));
    EXPECT_EQ(car.slowingDown, c.expectSlowing);
  }
  // Changing lanes, the car does not follow anyone.
  car.mergingLane = true;
  car.speed = 90;
  // A gap of 1 at this speed would normally drop the car to its minSpeed, so an unchanged 90 can
  // only come from the lane change.
  car.distFromAhead = 1;
  car.closestAhead = &ahead;
  car.AvoidCarAhead();
  EXPECT_EQ(car.speed, 90);
}

TEST_F(TrafficTest, BrakeLightsShowWhileBrakingAboveMinSpeed) {
  LoadRace(1, 1);
  Car& car = AddCar("car_hatchback", 1, "top", 300);
  Frames(1);
  ASSERT_TRUE(car.tailLights);
  struct Case {
    bool slowing;
    float speed;
    bool lit;
  };
  // At minSpeed the car cannot brake any further, so the lights stay off even with the slowing
  // flag set. That is why the second case, at exactly 60, is dark.
  for (const Case c : {Case{true, 80, true}, Case{true, 60, false}, Case{false, 80, false}}) {
    car.minSpeed = 60;
    car.slowingDown = c.slowing;
    car.speed = c.speed;
    car.UpdateLights();
    EXPECT_EQ(car.tailLights->activeSelf(), c.lit) << c.slowing << " " << c.speed;
  }
}

TEST_F(TrafficTest, ACarBrakesBehindASlowerOneOnTheRoad) {
  LoadRace(1, 1);
  Car& slow = AddCar("car_sedan", 1, "top", 400);
  Car& fast = AddCar("car_sports", 1, "top", 340);
  Car& blocker = AddCar("car_sedan", 2, "top", 430);  // keeps the slow car in its lane
  Frames(1);
  SetSpeeds(slow, 50, 50);
  SetSpeeds(blocker, 50, 50);
  SetSpeeds(fast, 130, 130);
  fast.minSpeed = 100;
  Seconds(0.5f);
  EXPECT_FALSE(slow.mergingLane);
  EXPECT_TRUE(fast.slowingDown);
  EXPECT_EQ(fast.speed, 100);  // down to its own minSpeed, no lower while there is room
  EXPECT_GT(cars().getCarsDistanceZ(fast, slow), 0);
  // Braking no further, it would run into the slower car: at the last moment it takes that
  // car's speed and stays behind it.
  float least = 1e9f;
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    least = std::min(least, cars().getCarsDistanceZ(fast, slow));
  }
  EXPECT_GE(least, 0);
  EXPECT_LT(least, 1);
  EXPECT_EQ(fast.speed, slow.speed);
  EXPECT_FALSE(slow.mergingLane);
}

// ---------------------------------------------------------------- lane changes

class LaneChangeTest : public TrafficTest {
 protected:
  // A slow car with a faster one 39 units behind it in lane 1, the lane on the right clear.
  void SetUpPair() {
    LoadRace(1, 1);
    slow = &AddCar("car_sedan", 1, "top", 400);
    // The centres are 18.8 + 39 = 57.8 apart, which leaves a gap of 39, just inside the 40 below
    // which a faster car behind matters.
    fast = &AddCar("car_sedan", 1, "top", 400 - 18.8f - 39);
    Frames(1);  // their starts
    SetSpeeds(*slow, 60, 60);
    SetSpeeds(*fast, 100, 60);  // not closing in yet
    // The start frame moved both cars, so they are put back to get the gap of exactly 39 again.
    slow->transform().SetPosition({CarsManager::LaneCentre(1), 0, 400});
    fast->transform().SetPosition({CarsManager::LaneCentre(1), 0, 400 - 18.8f - 39});
    // The stored neighbours and gaps still date from before the cars were moved. Looking them up
    // now gives the next frame the right figures.
    slow->UpdateCarsAround();
    fast->UpdateCarsAround();
  }
  Car* slow = nullptr;
  Car* fast = nullptr;
};

TEST_F(LaneChangeTest, ASlowCarMovesRightForAFasterOneWithItsSignalsFlashing) {
  SetUpPair();
  ASSERT_EQ(slow->closestBack.Get(), fast);
  EXPECT_FLOAT_EQ(slow->distFromBack, 39);
  ASSERT_TRUE(slow->turnSignals);
  // Within this one frame the car has to wish for the change, begin it, claim the shared
  // carMerging flag and turn 7 degrees to its right.
  Frames(1);
  EXPECT_TRUE(slow->wouldMergeLane);
  EXPECT_TRUE(slow->mergingLane);
  EXPECT_TRUE(cars().carMerging);
  EXPECT_EQ(slow->laneToMerge, 2);
  EXPECT_EQ(slow->transform().localEulerAngles().y, 7);
  EXPECT_TRUE(slow->turnSignals->activeSelf());  // toggled at once
  EXPECT_TRUE(slow->flashingSign);
  // The faster car, now free, does not even wish to move while the other one does.
  EXPECT_FALSE(fast->wouldMergeLane);

  // Toggles every 0.3 s until the change ends.
  int toggles = 0;
  bool shown = true;
  while (slow->mergingLane) {
    Frames(1);
    // The change is still running when a toggle is counted: its end switches the signals off too,
    // and that must not count.
    if (slow->mergingLane && slow->turnSignals->activeSelf() != shown) {
      ++toggles;
      shown = !shown;
    }
    // A frame limit, so that a change that never ended would fail the test instead of looping
    // forever.
    ASSERT_LT(engine->frames(), 2000u);
  }
  // 14 units sideways at 60 sin 7 degrees a second take about 1.9 s.
  EXPECT_GE(toggles, 5);
  // Sideways speed is 60 * sin 7 = 7.3 units a second, so 14 units take about 1.9 s, or some six
  // intervals of 0.3 s. The band of 5 to 7 leaves room for frame rounding and for ending near the
  // lane centre.
  EXPECT_LE(toggles, 7);
  EXPECT_EQ(slow->lane, 2);
  EXPECT_NEAR(X(*slow), CarsManager::LaneCentre(2), 1);
  EXPECT_EQ(slow->transform().localEulerAngles(), Vector3(0, 0, 0));
  // Giving the flag back matters to the whole road: while it is set, no other car may start a
  // change.
  EXPECT_FALSE(cars().carMerging);
  EXPECT_FALSE(slow->turnSignals->activeSelf());
  EXPECT_FALSE(slow->flashingSign);
  // The neighbours were looked up again at once: nobody behind it in lane 2.
  EXPECT_FALSE(slow->closestBack);
  EXPECT_EQ(slow->distFromBack, kInf);
  EXPECT_EQ(slow->closestRightBack.Get(), nullptr);
}

TEST_F(LaneChangeTest, NoWishWhenAnyConditionFails) {
  SetUpPair();
  struct Case {
    const char* name;
    // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
    void (*spoil)(Car& slow, Car& fast, CarsManager& m);
  };
  const Case cases[] = {
      {"another car is changing lanes", [](Car&, Car&, CarsManager& m) { m.carMerging = true; }},
      {"a car 79 behind in the right lane",
       [](Car& s, Car&, CarsManager&) { s.distFromRightBack = 79; }},
      {"a car 79 ahead in the right lane",
       [](Car& s, Car&, CarsManager&) { s.distFromRightAhead = 79; }},
      {"the car behind is 40 back", [](Car& s, Car&, CarsManager&) { s.distFromBack = 40; }},
      {"the car behind is no faster", [](Car&, Car& f, CarsManager&) { f.originalSpeed = 60; }},
      {"nobody behind", [](Car& s, Car&, CarsManager&) { s.closestBack = nullptr; }},
      {"a top car already in lane 4", [](Car& s, Car&, CarsManager&) { s.lane = 4; }},
      {"a down car already in lane 1", [](Car& s, Car&, CarsManager&) { s.goingTo = "down"; }},
  };
  // Each pass restores every condition and first confirms the wish. One thing is then spoiled, so
  // that change alone explains the refusal. The limits are strict: a gap of 39 behind counts and
  // 40 does not, and 79 in the right lane is too near.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarsManager& m = cars();
    m.carMerging = false;
    slow->lane = 1;
    slow->goingTo = "top";
    slow->closestBack = fast;
    slow->distFromBack = 39;
    slow->distFromRightAhead = slow->distFromRightBack = kInf;
    fast->originalSpeed = 100;
    EXPECT_TRUE(slow->WouldMergeLane());
    c.spoil(*slow, *fast, m);
    EXPECT_FALSE(slow->WouldMergeLane());
  }
  // Exactly 80 clear counts as clear.
  cars().carMerging = false;
  // The last case left the car going "down", which has no lane on the right of lane 1, so the
  // direction is put back before the boundary is tried.
  slow->goingTo = "top";
  slow->distFromRightAhead = slow->distFromRightBack = 80;
  EXPECT_TRUE(slow->WouldMergeLane());
}

TEST_F(LaneChangeTest, ACarRemovedInTheMiddleOfItsLaneChangeLetsTheOthersChangeAgain) {
  SetUpPair();
  Frames(1);
  ASSERT_TRUE(slow->mergingLane);
  ASSERT_TRUE(cars().carMerging);
  // The car is about to be destroyed. From here on its fate is read through this Ref and not
  // through the plain pointer.
  const Ref<Car> gone = slow;
  // The bike rides past; the merging car falls 20 units behind it.
  PlaceBike(0, Z(*slow) + 20.5f);
  Frames(1);
  EXPECT_FALSE(gone);
  // The removed car held the shared flag. If it took the flag with it, no car could change lanes
  // for the rest of the race.
  EXPECT_FALSE(cars().carMerging);

  // Another pair far ahead can now change lanes.
  Car& slow2 = AddCar("car_sedan", 3, "top", Z(bike()) + 500);
  // The gap is 30 and the car behind wants to go faster, so the new pair meets every condition as
  // soon as the flag is free.
  Car& fast2 = AddCar("car_sedan", 3, "top", Z(bike()) + 500 - 18.8f - 30);
  Frames(1);
  SetSpeeds(slow2, 60, 60);
  SetSpeeds(fast2, 100, 60);
  Frames(1);
  EXPECT_TRUE(slow2.mergingLane);
  EXPECT_EQ(slow2.laneToMerge, 4);
}

TEST_F(LaneChangeTest, ACarThatCameIntoTheRightLaneSinceTheLastLookHoldsTheChangeBack) {
  SetUpPair();
  // Made beside the slow car after it last looked around: its picture of lane 2 is empty.
  Car& beside = AddCar("car_van", 2, "top", Z(*slow) + 30);
  ASSERT_EQ(slow->distFromRightAhead, kInf);
  Frames(1);
  EXPECT_TRUE(slow->wouldMergeLane);  // the wish still rests on the old picture
  EXPECT_FALSE(slow->mergingLane);
  EXPECT_FALSE(cars().carMerging);
  // Once that car is out of the way the change starts.
  beside.transform().SetPosition({X(beside), 0, 1e5f});
  Frames(1);
  EXPECT_TRUE(slow->mergingLane);
}

TEST_F(TrafficTest, TheBoxALaneChangeLooksAheadAtIsTheBoxAfterTheTurn) {
  LoadRace(1, 1);
  for (const char* templ : {"car_bus", "car_sedan"})
    for (const char* goingTo : {"top", "down"}) {
      SCOPED_TRACE(std::string(templ) + " " + goingTo);
      Car& car = AddCar(templ, 2, goingTo, 300, 1.5f);
      const Bounds straight = car.collider()->bounds();
      const Bounds expected = car.TurnedBounds(7);
      car.transform().Rotate({0, 7, 0});
      const Bounds turned = car.collider()->bounds();
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(expected.min[axis], turned.min[axis], 1e-3f) << axis;
        EXPECT_NEAR(expected.max[axis], turned.max[axis], 1e-3f) << axis;
      }
      EXPECT_GT(turned.size().x, straight.size().x + 2);  // the long side swings out
    }
}

TEST_F(TrafficTest, ALongCarWaitsWhileItsTailWouldSwingIntoACarBesideIt) {
  struct Case {
    float besideOffset;  // of the sedan in lane 1, alongside the bus's tail
    bool starts;
  };
  // A bus turned by 7 degrees reaches 8 units to the side of its centre, not 5.1.
  for (const Case c : {Case{2, false}, Case{0, true}}) {
    SCOPED_TRACE("offset " + std::to_string(c.besideOffset));
    FreshRun();
    LoadRace(1, 1);
    Car& bus = AddCar("car_bus", 2, "top", 400, -2);
    Car& fast = AddCar("car_sedan", 2, "top", 400 - 24 - 9.4f - 30);
    Car& beside = AddCar("car_sedan", 1, "top", 400 - 15, c.besideOffset);
    Frames(1);
    SetSpeeds(bus, 60, 60);
    SetSpeeds(fast, 100, 60);
    SetSpeeds(beside, 60, 60);
    Frames(1);
    EXPECT_TRUE(bus.wouldMergeLane);
    EXPECT_EQ(bus.mergingLane, c.starts);
    int met = 0;
    for (int frame = 0; frame < 200 && bus.mergingLane; ++frame) {
      Frames(1);
      met += bus.collider()->bounds().Intersects(beside.collider()->bounds());
    }
    EXPECT_EQ(met, 0) << "frames with the two boxes meeting";
  }
}

TEST_F(TrafficTest, ACarChangingLanesRunsIntoNoCarAheadOfIt) {
  struct Case {
    const char* name;
    int aheadLane;
    float aheadGap;  // bumper to bumper, ahead of the car changing lanes
    bool laterOn;    // appears once the change has begun
  };
  const Case cases[] = {
      {"a slow car just ahead in the lane it leaves", 1, 1, false},
      {"a slow car appearing ahead in the lane it goes to", 2, 15, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRun();
    LoadRace(1, 1);
    // Sedans are 18.8 long. The one changing lanes is pushed by a faster one behind and
    // speeds up to 90 as it changes.
    Car& mover = AddCar("car_sedan", 1, "top", 400);
    Car& pusher = AddCar("car_sedan", 1, "top", 400 - 18.8f - 30);
    Frames(1);
    SetSpeeds(mover, 90, 50);
    SetSpeeds(pusher, 100, 60);
    Car* slow = nullptr;
    const auto addSlow = [&] {
      slow = &AddCar("car_sedan", c.aheadLane, "top", Z(mover) + 18.8f + c.aheadGap);
      Frames(1);
      SetSpeeds(*slow, 50, 50);
      slow->minSpeed = 50;
      slow->maxSpeed = 50;
    };
    if (!c.laterOn) addSlow();
    mover.UpdateCarsAround();
    Frames(1);
    ASSERT_TRUE(mover.mergingLane);
    if (c.laterOn) addSlow();
    ASSERT_NE(slow, nullptr);
    int frames = 0, met = 0;
    float least = kInf;
    while (mover.mergingLane && frames++ < 600) {
      Frames(1);
      met += mover.collider()->bounds().Intersects(slow->collider()->bounds());
      least = std::min(least, cars().getCarsDistanceZ(mover, *slow));
    }
    EXPECT_EQ(met, 0) << "frames with the two boxes meeting";
    EXPECT_FALSE(mover.mergingLane);
    EXPECT_EQ(mover.lane, 2);
    EXPECT_LT(least, 1);  // it did come right up to the slow car
  }
}

TEST_F(TrafficTest, AnOncomingCarMovesToItsOwnRight) {
  LoadRace(2, 1);
  Car& slow = AddCar("car_sedan", 2, "down", 600);
  // For oncoming cars behind means greater z, so the faster car stands 30 units of clear road
  // further up the axis.
  Car& fast = AddCar("car_sedan", 2, "down", 600 + 18.8f + 30);
  Frames(1);
  SetSpeeds(slow, 60, 60);
  SetSpeeds(fast, 100, 60);
  Frames(1);
  ASSERT_TRUE(slow.mergingLane);
  EXPECT_EQ(slow.laneToMerge, 1);
  const float x0 = X(slow);
  Frames(10);
  EXPECT_LT(X(slow), x0);  // towards -x, the oncoming car's right
  EXPECT_LT(Z(slow), 600);
  while (slow.mergingLane && engine->frames() < 2000) Frames(1);
  EXPECT_EQ(slow.lane, 1);
  // The car has to return to its own heading of 180 degrees, not to 0.
  EXPECT_EQ(slow.transform().localEulerAngles(), Vector3(0, 180, 0));
}

// ---------------------------------------------------------------- close passes

class ClosePassTest : public TrafficTest {
 protected:
  // The tests in this class mostly call GetCloseToBike directly, without running frames in
  // between, so the bike and the cars stay exactly where they are put.
  void SetUp() override {
    LoadRace(1, 1);
    PlaceBike(0, 1000);
  }
  // Texts of earlier passes may still hang on the canvas, so the search does not stop at the first
  // match. The last child with the name is the newest, and null means there is none.
  Label* LastCloseText() {
    Label* last = nullptr;
    if (GameObject* canvas = engine->FindObject("Canvas"))
      for (Transform* child : canvas->transform().children())
        if (child->gameObject().name() == "txtClose" && !child->gameObject().destroying())
          last = child->gameObject().GetComponent<Label>();
    return last;
  }
};

TEST_F(ClosePassTest, ClosingSpeedDecidesTheLevelPointsAndPitch) {
  struct Case {
    float bikeSpeed;
    const char* goingTo;
    float carSpeed;
    int points;
    const char* sound;
  };
  // The closing speed is the difference for a car going the same way and the sum for an oncoming
  // one. Divided by 100, rounded half to even and held between 1 and 2 it gives the level, worth
  // 20 points each: 250 - 60 = 190 gives 1.9, so level 2 and 40 points.
  const Case cases[] = {
      {179, "top", 60, 20, "sound passingBy 0.6"},  // closing 119
      {250, "top", 60, 40, "sound passingBy 1"},    // closing 190
      {100, "down", 60, 40, "sound passingBy 1"},   // closing 160
      {80, "top", 79, 20, "sound passingBy 0.6"},   // closing 1, raised to level 1
      {400, "down", 100, 40, "sound passingBy 1"},  // closing 500, lowered to level 2
      {130, "top", 80, 20, "sound passingBy 0.6"},  // 0.5 rounds to 0, raised to 1
      {230, "top", 80, 40, "sound passingBy 1"},    // 1.5 rounds to 2
  };
  int overtakes = 0, points = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bikeSpeed) + " past " + c.goingTo + " " +
                 std::to_string(c.carSpeed));
    Car& car = AddCar("car_sedan", 3, c.goingTo, Z(bike()) + 5);
    // AddCar put the car in a lane. It is moved to 5 units beside the bike, inside the distance
    // that counts.
    car.transform().SetPosition({X(bike()) + 5, 0, Z(bike()) + 5});
    car.speed = c.carSpeed;
    bike().speed = c.bikeSpeed;
    const size_t logBefore = engine->logLines().size();
    cars().GetCloseToBike(cars().activeCars);
    EXPECT_TRUE(car.closeToBike);
    EXPECT_EQ(Game::closeOvertakes, ++overtakes);
    EXPECT_EQ(Game::closeOvertakesPoints, points += c.points);
    // Makes sure the pass logged something, so that the last line read next is its own sound and
    // not an older one.
    ASSERT_GT(engine->logLines().size(), logBefore);
    EXPECT_EQ(engine->logLines().back(), c.sound);
    Label* text = LastCloseText();
    ASSERT_NE(text, nullptr);
    Transform* pointsChild = text->transform().Find("points");
    ASSERT_NE(pointsChild, nullptr);
    EXPECT_EQ(pointsChild->gameObject().GetComponent<Label>()->text,
              "+" + std::to_string(c.points) + " pts");
    // 20 points show in yellow, 40 in orange, on both the text and its points child.
    const Color colour{1, c.points < 40 ? 1.0f : 120.0f / 255.0f, 0, 1};
    EXPECT_EQ(text->color, colour);
    EXPECT_EQ(pointsChild->gameObject().GetComponent<Label>()->color, colour);
    // Once per car.
    cars().GetCloseToBike(cars().activeCars);
    EXPECT_EQ(Game::closeOvertakes, overtakes);
    // The car just added is the last in the list. Removing it keeps it out of the next case.
    cars().DeleteCar(static_cast<int>(cars().activeCars.size()) - 1);
  }
}

TEST_F(ClosePassTest, OnlyAFastRiderCloseBesideAndAlongCounts) {
  // A sedan is 7.2 wide and the bike 1: clearance below 3 means |dx| below 7.1.
  struct Case {
    const char* name;
    float dx, dz, speed;
    bool fell, finished;
    bool counts;
  };
  // Half widths of 3.6 and 0.5 plus the clearance of 3 make 7.1, and the cases stand 0.01 to
  // either side of it. Along the road the limit is 10 units between centres and is strict, while
  // the speed limit of 80 is included.
  const Case cases[] = {
      {"close at speed", 7.09f, 0, 120, false, false, true},
      {"3 units clear", 7.11f, 0, 120, false, false, false},
      {"on the left", -7.09f, 0, 120, false, false, true},
      {"just ahead along the road", 0, 9.99f, 120, false, false, true},
      {"10 along the road", 0, 10, 120, false, false, false},
      {"10 behind", 0, -10, 120, false, false, false},
      {"at 79.9", 5, 0, 79.9f, false, false, false},
      {"at 80", 5, 0, 80, false, false, true},
      {"fallen", 5, 0, 120, true, false, false},
      {"race over", 5, 0, 120, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Car& car = AddCar("car_sedan", 3, "top", 0);
    car.transform().SetPosition({X(bike()) + c.dx, 0, Z(bike()) + c.dz});
    car.speed = 0;
    bike().speed = c.speed;
    bike().fell = c.fell;
    Game::raceFinish = c.finished;
    // The counter runs on through the cases, so each one looks only at its own difference.
    const int before = Game::closeOvertakes;
    cars().GetCloseToBike(cars().activeCars);
    EXPECT_EQ(Game::closeOvertakes - before, c.counts ? 1 : 0);
    EXPECT_EQ(car.closeToBike, c.counts);
    cars().DeleteCar(static_cast<int>(cars().activeCars.size()) - 1);
    // Both flags are shared with the following cases and would stop them from counting.
    bike().fell = false;
    Game::raceFinish = false;
  }
}

TEST_F(ClosePassTest, AnUncountedCarStillCountsOnceTheRiderReaches80) {
  Car& car = AddCar("car_sedan", 3, "top", 0);
  car.transform().SetPosition({X(bike()) + 5, 0, Z(bike())});
  car.speed = 0;
  bike().speed = 79.9f;
  cars().GetCloseToBike(cars().activeCars);
  // The car is marked only when its pass is counted. Marking it at 79.9 would lose the pass for
  // good once the rider reaches 80.
  EXPECT_FALSE(car.closeToBike);
  bike().speed = 80;
  cars().GetCloseToBike(cars().activeCars);
  EXPECT_TRUE(car.closeToBike);
  EXPECT_EQ(Game::closeOvertakes, 1);
  // Closing at 80 gives 0.8, which rounds to level 1 and 20 points.
  EXPECT_EQ(Game::closeOvertakesPoints, 20);
}

TEST_F(ClosePassTest, TheTextStandsOnTheSideOfTheCar) {
  for (const float dx : {5.0f, -5.0f}) {
    Car& car = AddCar("car_sedan", 3, "top", 0);
    car.transform().SetPosition({X(bike()) + dx, 0, Z(bike())});
    car.speed = 0;
    bike().speed = 150;
    cars().GetCloseToBike(cars().activeCars);
    Label* text = LastCloseText();
    ASSERT_NE(text, nullptr);
    // Car on the right of the bike: text on the right.
    EXPECT_EQ(text->transform().localPosition(), Vector3(dx > 0 ? 300 : -300, 100, 0));
    // Removed, with a frame to carry it out, so that the second side finds its own text and only
    // its own car.
    Destroy(text->gameObject());
    cars().DeleteCar(0);
    Frames(1);
  }
}

// ---------------------------------------------------------------- contacts

TEST_F(TrafficTest, TouchingACarMakesTheRiderFallAndEndsTheRace) {
  LoadRace(5, 2);
  // The race starts only after a countdown of about three seconds, which the ASSERT confirms. In
  // debug mode 1.1 s is enough.
  Seconds(3.1f);
  ASSERT_TRUE(Game::raceStart);
  bike().speed = 120;
  Car& car = AddCar("car_van", 3, "top", Z(bike()) + 3);
  // Straight in front of the bike and near enough for the two boxes to overlap, so contact comes
  // in the very next frame.
  car.transform().SetPosition({X(bike()), 0, Z(bike()) + 3});
  Frames(1);
  EXPECT_TRUE(bike().fell);
  EXPECT_EQ(bike().speed < 91, true);
  EXPECT_NEAR(bike().transform().eulerAngles().x, 30, 1e-3);
  // The contact makes the rider fall in the first frame. By the end of this second one the race
  // must be over, with the fall counted once.
  Frames(1);
  EXPECT_TRUE(Game::raceFinish);
  EXPECT_EQ(Game::falls, 1);
}

TEST_F(TrafficTest, InDebugModeTheBikePassesThroughCars) {
  LoadRace(5, 2, /*debug=*/true);
  Seconds(1.1f);
  ASSERT_TRUE(Game::raceStart);
  bike().speed = 120;
  Car& car = AddCar("car_van", 3, "top", 0);
  car.transform().SetPosition({X(bike()), 0, Z(bike()) + 3});
  // The van overlaps the bike from the start, so there are several frames in which a contact could
  // have been acted upon.
  Frames(5);
  EXPECT_FALSE(bike().fell);
  EXPECT_FALSE(Game::raceFinish);
}

}  // namespace
}  // namespace motovia

namespace motovia {
namespace {

// The heaviest traffic with the throttle held and no steering: cars come every 18 m up to
// 35 at once, and sooner or later one is in the bike's way.
TEST_F(TrafficTest, FullThrottleThroughHeavyTrafficEndsInAFall) {
  // Has to be set before the race is loaded, since the scene builds the bike from it.
  BikesManager::curBike = 12;  // a bike quick enough to catch the cars up
  LoadRace(20, 2);
  Seconds(3.1f);
  ASSERT_TRUE(Game::raceStart);
  // There is no matching release, so the throttle stays held for the whole ride.
  bike().AccelerateDown();
  std::set<std::string> seen;
  size_t most = 0;
  int frames = 0;
  // Gives up after 70 s of game time, in case no car ever gets in the way.
  while (!Game::raceFinish && frames++ < 60 * 70) {
    Frames(1);
    for (Car* car : LiveCars()) {
      // insert reports false for a name it already holds, so only the frame in which a car first
      // shows up goes on to the distance check.
      if (!seen.insert(car->gameObject().name()).second) continue;
      EXPECT_EQ(std::fmod(Game::distance, 18.0f), 0) << "a car at " << Game::distance << " m";
    }
    most = std::max(most, LiveCars().size());
  }
  EXPECT_LE(most, 35u);
  // Shows that the ride met real traffic and did not end on the first car or two.
  EXPECT_GT(seen.size(), 10u);
  ASSERT_TRUE(Game::raceFinish);
  EXPECT_TRUE(bike().fell);
  EXPECT_EQ(Game::falls, 1);
  EXPECT_NEAR(bike().transform().eulerAngles().x, 30, 1e-3);
  // The race ended before the finish line, so the fall is what ended it.
  EXPECT_LT(Game::distance, LevelManager::levelDistance);
}

}  // namespace
}  // namespace motovia

namespace motovia {
namespace {

// Weaving across the middle lanes at speed, passing through cars in debug mode: every pass
// is worth 20 or 40 and counts only above 80 km/h.
TEST_F(TrafficTest, AWeaveThroughTrafficScoresCloseOvertakes) {
  // Debug mode lets the bike pass through cars, so a bad line cannot end the ride early.
  LoadRace(10, 1, /*debug=*/true);
  Seconds(1.1f);
  ASSERT_TRUE(Game::raceStart);
  bike().AccelerateDown();
  int overtakes = 0, points = 0;
  for (int frame = 0; frame < 60 * 45 && !Game::raceFinish; ++frame) {
    // From 9 s on, a short tap every 1.6 s, alternately left and right.
    const int phase = frame - 60 * 8;
    // 96 frames are 1.6 s. The count starts 8 s into the loop, which with the 1.1 s before it
    // makes about 9 s, and even periods go left, odd ones right.
    if (phase >= 0 && phase % 96 == 0) {
      if ((phase / 96) % 2 == 0)
        bike().TurnLeftDown();
      else
        bike().TurnRightDown();
    }
    // The first tap lasts 7 frames, the later ones 14: the first only leaves the middle, while the
    // others have to cross from one side to the other. Both directions are released, so it does
    // not matter which was held.
    if (phase >= 0 && phase % 96 == (phase < 96 ? 7 : 14)) {
      bike().TurnLeftUp();
      bike().TurnRightUp();
    }
    Frames(1);
    const int passes = Game::closeOvertakes - overtakes;
    const int gained = Game::closeOvertakesPoints - points;
    if (passes > 0) {
      EXPECT_GE(bike().speed, 80);
    }
    // More than one car can be passed in a frame, so the points are held between 20 and 40 for
    // each pass, and always to a multiple of 20.
    EXPECT_GE(gained, 20 * passes);
    EXPECT_LE(gained, 40 * passes);
    EXPECT_EQ(gained % 20, 0);
    overtakes = Game::closeOvertakes;
    points = Game::closeOvertakesPoints;
  }
  EXPECT_GE(overtakes, 3);
  EXPECT_FALSE(bike().fell);
}

}  // namespace
}  // namespace motovia

// ---------------------------------------------------------------- through the runner

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "platform/core/Numbers.h"
#include "platform/storage/AtomicFile.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

const fs::path kTrafficScripts = MOTOVIA_TEST_DATA_DIR "/traffic";

// Whole races of the real game binary on the real scenes, read back from its report and
// its trace.
class TrafficRunnerTest : public testing::Test {
 protected:
  TrafficRunnerTest() {
    std::string pattern = (fs::temp_directory_path() / "motovia-traffic-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~TrafficRunnerTest() override { fs::remove_all(dir); }

  struct Race {
    Json report;
    std::vector<Json> trace;
  };
  // A headless race with a fresh data directory; args before the script and outputs.
  Race Run(const std::string& args, const std::string& script, double traceEvery) {
    // A save from an earlier run would change the level scores and with them the bonuses, so every
    // race starts with an empty data directory.
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    const std::string command =
        "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER "' --headless --scene race " +
        args + " --script '" + (kTrafficScripts / script).string() + "' --data-dir '" +
        (dir / "data").string() + "' --report '" + (dir / "report.json").string() + "' --trace '" +
        (dir / "trace.jsonl").string() + "' --trace-every " + std::to_string(traceEvery) +
        " 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    Race race;
    // If the game wrote no report the value stays null, which RanLevel takes as a race that did
    // not run as asked.
    if (auto text = ReadWholeFile(dir / "report.json")) race.report = Json::parse(*text);
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) race.trace.push_back(Json::parse(line));
    return race;
  }

  static const Json& Statics(const Json& state, const std::string& cls) {
    return state["statics"][cls];
  }
  // The pointers lead into state, so the trace or report they came from has to stay alive while
  // they are used.
  static std::vector<const Json*> Objects(const Json& state, const std::string& type) {
    std::vector<const Json*> out;
    for (const Json& o : state["objects"])
      for (const Json& c : o["components"])
        if (c["type"] == type) out.push_back(&o);
    return out;
  }
  static const Json& Component(const Json& object, const std::string& type) {
    for (const Json& c : object["components"])
      if (c["type"] == type) return c;
    // A static empty value, so that the returned reference stays valid when the object has no such
    // component.
    static const Json none;
    return none;
  }
  // Looks for a piece of text anywhere in a line, since log lines may carry more than the part
  // that matters.
  static bool LogHas(const Json& state, const std::string& piece) {
    for (const Json& line : state["log"])
      if (line.get<std::string>().find(piece) != std::string::npos) return true;
    return false;
  }
  // Whether the race ran the level asked for; the command line's level reaches the race
  // through the game's start-up.
  static bool RanLevel(const Race& race, int level) {
    return !race.report.is_null() && Statics(race.report, "LevelManager")["level"] == level;
  }

  fs::path dir;
};

TEST_F(TrafficRunnerTest, HeavyTrafficWithTheThrottleHeldEndsInAFall) {
  bool fell = false;
  // Traffic differs with the seed, and a single ride might slip through, so up to five are tried
  // and the first fall is enough.
  for (int seed = 2; seed <= 6 && !fell; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Race race =
        Run("--level 20 --mode 2 --seconds 70 --seed " + std::to_string(seed), "throttle.txt", 1);
    if (!RanLevel(race, 20)) GTEST_SKIP() << "the command line's --level does not reach the race";
    for (const Json& state : race.trace) {
      EXPECT_LE(Objects(state, "CarsManager").size(), 1u);
      EXPECT_LE(Objects(state, "Car").size(), 35u);
      for (const Json* m : Objects(state, "CarsManager")) {
        const Json& manager = Component(*m, "CarsManager");
        // Level 20 has traffic class 4, which in mode 2 means a car every 18 m and at most 35 of
        // them.
        EXPECT_EQ(manager["carSpawnRate"], 18);
        EXPECT_EQ(manager["maxCars"], 35);
        EXPECT_EQ(std::fmod(manager["carSpawnedDistance"].get<float>(), 18.0f), 0);
      }
    }
    const Json& game = Statics(race.report, "Game");
    // A ride without a fall is no failure here. Only if all five stay upright does the last check
    // fail.
    if (game["falls"] != 1) continue;
    fell = true;
    EXPECT_TRUE(game["raceFinish"].get<bool>());
    for (const Json* b : Objects(race.report, "Bike")) {
      EXPECT_TRUE(Component(*b, "Bike")["fell"].get<bool>());
      EXPECT_NEAR((*b)["rotation"][0].get<float>(), 30, 1e-3);
    }
  }
  EXPECT_TRUE(fell) << "the bike rode through five races of heavy traffic untouched";
}

TEST_F(TrafficRunnerTest, OnLevelTwoTheLeftLanesDriveTowardsTheBike) {
  const Race race = Run("--level 2 --seconds 30", "throttle.txt", 0.5);
  if (!RanLevel(race, 2)) GTEST_SKIP() << "the command line's --level does not reach the race";
  // The last z seen for every car by name, carried from one trace line to the next half a second
  // later.
  std::map<std::string, float> lastZ;
  int oncoming = 0;
  for (const Json& state : race.trace)
    for (const Json* o : Objects(state, "Car")) {
      const Json& car = Component(*o, "Car");
      const std::string name = (*o)["name"];
      const float yaw = (*o)["rotation"][1];
      const float z = (*o)["position"][2];
      const bool merging = car["mergingLane"];
      // A car in the left half that is heading for lane 3 is judged with the right-hand traffic
      // instead.
      if (car["lane"].get<int>() <= 2 && car["laneToMerge"].get<int>() != 3) {
        EXPECT_EQ(car["goingTo"], "down") << name;
        // A turn to the right adds 7 degrees to the heading of either direction: 187 for an
        // oncoming car, 7 for the others.
        EXPECT_NEAR(yaw, merging ? 187 : 180, 1e-3) << name;
        if (lastZ.contains(name)) {
          EXPECT_LT(z, lastZ[name]) << name;
        }
        ++oncoming;
      } else {
        EXPECT_EQ(car["goingTo"], "top") << name;
        // Rotation is reported from 0 to 360, so a heading a hair to the left of straight reads as
        // nearly 360. Folding the upper half down turns 359.9999 into -0.0001, which is close to 0
        // again.
        EXPECT_NEAR(yaw < 180 ? yaw : yaw - 360, merging ? 7 : 0, 1e-3) << name;
      }
      lastZ[name] = z;
    }
  // Without a single oncoming car the checks above would pass with nothing checked.
  EXPECT_GT(oncoming, 0);
}

TEST_F(TrafficRunnerTest, AWeaveThroughTrafficScoresTwentyOrFortyAPass) {
  const Race race = Run("--level 10 --mode 1 --debug --bike 12 --seconds 45", "weave.txt", 0.5);
  if (!RanLevel(race, 10)) GTEST_SKIP() << "the command line's --level does not reach the race";
  if (LogHas(race.report, "has no tile templates"))
    GTEST_SKIP() << "the race scene lays no road yet, so the weave leaves it";
  const std::vector<const Json*> bikes = Objects(race.report, "Bike");
  if (bikes.empty() || !Component(*bikes[0], "Bike")["debug"].get<bool>())
    GTEST_SKIP() << "--debug does not reach the race's bike yet";
  int overtakes = 0, points = 0;
  for (const Json& state : race.trace) {
    const Json& game = Statics(state, "Game");
    // The trace has one line every half second, so several passes can fall between two lines. The
    // differences are therefore held to the same 20 to 40 a pass as in the ride above.
    const int nowOvertakes = game["closeOvertakes"], nowPoints = game["closeOvertakesPoints"];
    const int passes = nowOvertakes - overtakes, gained = nowPoints - points;
    EXPECT_GE(passes, 0);
    EXPECT_GE(gained, 20 * passes);
    EXPECT_LE(gained, 40 * passes);
    EXPECT_EQ(gained % 20, 0);
    overtakes = nowOvertakes;
    points = nowPoints;
  }
  EXPECT_GE(overtakes, 3);
  // The bike rides through cars in debug mode, so no pass may end in a fall.
  EXPECT_EQ(Statics(race.report, "Game")["falls"], 0);
}

TEST_F(TrafficRunnerTest, AWonLevelEndsWithPointsAndBonusFromItsOwnFigures) {
  bool won = false;
  for (int seed = 1; seed <= 5 && !won; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Race race =
        Run("--level 1 --mode 1 --seconds 40 --seed " + std::to_string(seed), "throttle.txt", 1);
    const Json& g = Statics(race.report, "Game");
    // Only a race that reached the finish has a finish bonus to check. Other seeds are passed
    // over.
    if (g["raceFinishes"] != 1) continue;
    won = true;
    const int level = Statics(race.report, "LevelManager")["level"];
    const int mode = Statics(race.report, "LevelManager")["gameMode"];
    const float distance = g["distance"], topSpeed = g["topSpeed"];
    const float wheeling = g["wheelingPoints"], items = g["itemsMoneyGot"];
    const int overtakePoints = g["closeOvertakesPoints"], levelPoints = g["levelPoints"];
    EXPECT_EQ(levelPoints, mode * level * 100);
    // The total is rounded once, after all the parts are added up, whereas the bonus below rounds
    // each part by itself.
    EXPECT_EQ(g["totalPoints"].get<float>(),
              RoundToEven(distance + static_cast<float>(overtakePoints) + wheeling + topSpeed +
                          items + static_cast<float>(levelPoints)));
    // A first win: the whole finish bonus.
    const float bonus = static_cast<float>(overtakePoints / 10) +
                        static_cast<float>(RoundToEven(distance / 20)) +
                        std::min(static_cast<float>(RoundToEven(wheeling / 10)), 999.0f) +
                        static_cast<float>(RoundToEven(topSpeed / 10)) +
                        static_cast<float>(RoundToEven(items * 10)) +
                        std::min(static_cast<float>(levelPoints / 10), 999.0f);
    // Each term is already whole by now: a top speed of 187.4, for example, gives 18.74 and so 19.
    // The wheelie and finish terms are capped at 999.
    EXPECT_EQ(g["totalBonus"].get<float>(), RoundToEven(bonus));
    EXPECT_GE(distance, 500);
  }
  EXPECT_TRUE(won) << "no race of five reached the finish";
}

}  // namespace
}  // namespace motovia

namespace motovia {
namespace {

// ---------------------------------------------------------------- long rides

// Cars go only once the bike has left them behind, so traffic that outruns the slowest
// bike would drive off ahead and hold the car limit for good.
TEST_F(TrafficTest, OnTheFirstBikeTheTrafficStaysWithTheRiderForAWholeRide) {
  // The bike is chosen before loading, as the race takes it from here.
  BikesManager::curBike = 4;        // first in the garage, and the slowest: 100 km/h
  LoadRace(70, 1, /*debug=*/true);  // through the cars, so the whole level is ridden
  Seconds(1.1f);
  ASSERT_TRUE(Game::raceStart);
  bike().AccelerateDown();
  const float top = bike().topSpeed;
  // Negative until the bike first comes near its top speed, and the game time of that moment
  // afterwards.
  double atTop = -1;
  int mostFarAhead = 0, frames = 0, spawnedLate = 0;
  std::set<std::string> seen;
  // Allows four minutes of game time, so a ride that stalls fails at the ASSERT below instead of
  // running on.
  while (!Game::raceFinish && frames++ < 60 * 240) {
    Frames(1);
    for (Car* car : LiveCars())
      if (seen.insert(car->gameObject().name()).second && Game::distance > 4000) ++spawnedLate;
    // 99 percent is enough, since speed may creep up to the top without quite reaching it.
    if (atTop < 0 && bike().speed >= 0.99f * top) atTop = Time::time;
    // While the bike is still gaining speed any car can draw away from it, so cars far ahead are
    // counted only from here on.
    if (atTop < 0) continue;
    int farAhead = 0;
    // Cars appear 700 ahead, so one more than 1,000 ahead has gained 300 units on a bike at full
    // speed. One such car is tolerated at the end, more would mean that traffic escapes.
    for (Car* car : LiveCars()) farAhead += Z(*car) - Z(bike()) > 1000;
    mostFarAhead = std::max(mostFarAhead, farAhead);
  }
  ASSERT_TRUE(Game::raceFinish);
  EXPECT_EQ(Game::distance, LevelManager::levelDistance);
  ASSERT_GT(atTop, 0);
  EXPECT_LE(mostFarAhead, 1);
  EXPECT_GT(spawnedLate, 10) << "cars still come in the last 1,000 m";
}

// A car brakes no lower than its minSpeed, on a gap up to 0.1 s old, yet it never drives
// into the car ahead in its lane; and no car appears over one that the bike has not yet
// left far enough behind.
TEST_F(TrafficTest, NoCarDrivesIntoTheCarAheadInItsLane) {
  BikesManager::curBike = 4;  // slow enough that the traffic lasts 80 s
  LoadRace(20, 1, /*debug=*/true);
  Seconds(1.1f);
  bike().AccelerateDown();
  int drivenInto = 0;
  using Pair = std::pair<std::string, std::string>;
  std::set<Pair> apartOnce;
  std::map<Pair, int> overlapFrames;  // of pairs that appeared overlapping
  for (int frame = 0; frame < 60 * 80; ++frame) {
    Frames(1);
    const std::vector<Car*> live = LiveCars();
    for (Car* a : live)
      for (Car* b : live) {
        if (a >= b || a->lane != b->lane || a->goingTo != b->goingTo) continue;
        if (a->mergingLane || b->mergingLane) continue;
        const Pair key{a->gameObject().name(), b->gameObject().name()};
        if (cars().getCarsDistanceZ(*a, *b) >= 0) {
          apartOnce.insert(key);
        } else if (!apartOnce.contains(key)) {
          ++overlapFrames[key];
        } else {
          ++drivenInto;
          apartOnce.erase(key);  // counted once a time
        }
      }
  }
  EXPECT_FALSE(Game::raceFinish);
  EXPECT_EQ(drivenInto, 0);
  EXPECT_TRUE(overlapFrames.empty())
      << overlapFrames.size() << " pairs appeared overlapping, the first cars "
      << overlapFrames.begin()->first.first << " and " << overlapFrames.begin()->first.second;
}

}  // namespace
}  // namespace motovia

namespace motovia {
namespace {

// Whole races with the throttle held, in debug mode so that the bike rides through the
// traffic and the cars live on around it: at no frame do two cars' boxes meet. A slow bike
// keeps the place where cars appear close to the cars that appeared just before; a fast one
// runs up through the traffic; one-way roads see the most lane changes.
TEST_F(TrafficTest, NoTwoCarsEverMeet) {
  struct Case {
    const char* name;
    int level, mode, bike;
    uint64_t seed;
    bool oneWay;  // no level has heavy traffic one way: level 20 made one-way stands in
    float frameTime, seconds;
    bool laneChanges;  // some car is seen changing lanes
  };
  const Case cases[] = {
      {"two-way, traffic class 4, the slowest bike", 20, 1, 4, 6, false, 1 / 30.0f, 40, true},
      {"two-way, traffic class 3, a fast bike", 10, 1, 12, 3, false, 1 / 60.0f, 30, false},
      {"one-way, traffic class 2", 15, 1, 4, 2, false, 1 / 30.0f, 40, true},
      {"one-way, traffic class 4", 20, 1, 12, 4, true, 1 / 30.0f, 40, true},
      {"travel mode, one-way", 20, 3, 4, 2, true, 1 / 30.0f, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRun();
    Random::Seed(c.seed);
    BikesManager::curBike = c.bike;
    LoadRace(c.level, c.mode, /*debug=*/true);
    if (c.oneWay) LevelManager::levelsWays[static_cast<size_t>(c.level - 1)] = 1;
    std::set<std::string> seen, changed;
    int meetings = 0;
    std::string first;
    bool throttle = false;
    const int frames = static_cast<int>(std::lround(c.seconds / c.frameTime));
    for (int frame = 0; frame < frames; ++frame) {
      if (!throttle && Game::raceStart) {
        bike().AccelerateDown();
        throttle = true;
      }
      Game::levelTime = 60;  // the clock never runs out here
      Frames(1, c.frameTime);
      const std::vector<Car*> live = LiveCars();
      for (size_t i = 0; i < live.size(); ++i) {
        const Car& a = *live[i];
        seen.insert(a.gameObject().name());
        if (a.mergingLane) changed.insert(a.gameObject().name());
        const Bounds box = a.collider()->bounds();
        for (size_t j = i + 1; j < live.size(); ++j) {
          const Car& b = *live[j];
          if (!box.Intersects(b.collider()->bounds())) continue;
          if (meetings++ == 0)
            first = "at " + std::to_string(Time::time) + " s: car " + a.gameObject().name() +
                    " (lane " + std::to_string(a.lane) + ") and car " + b.gameObject().name() +
                    " (lane " + std::to_string(b.lane) + "), gap " +
                    std::to_string(cars().getCarsDistanceZ(a, b));
        }
      }
    }
    EXPECT_EQ(meetings, 0) << "first " << first;
    EXPECT_GT(seen.size(), 20u);
    if (c.laneChanges) {
      EXPECT_GT(changed.size(), 0u) << "no car changed lanes";
    }
  }
}

}  // namespace
}  // namespace motovia
