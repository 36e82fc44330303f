// The engine's rules: lifecycle and frame order, destroy timing and empty handles, timed
// calls and routines under time scale 0 and 1, contacts, and finding objects.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/core/Behaviour.h"
#include "platform/core/Collider.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

using testing::ElementsAre;

// Writes every lifecycle call into a shared journal as "name:Call".
class Recorder : public Behaviour {
 public:
  static inline std::vector<std::string>* journal = nullptr;
  void Note(const std::string& what) {
    if (journal) journal->push_back(name() + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnTriggerEnter(GameObject& other) override { Note("Enter " + other.name()); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Tick() { Note("Tick"); }
  void Once() { Note("Once"); }
  std::function<void(Recorder&)> onUpdate;
};

class LifecycleTest : public EngineTest {
 protected:
  LifecycleTest() { Recorder::journal = &journal; }
  ~LifecycleTest() override { Recorder::journal = nullptr; }
  Recorder& Make(const std::string& name, Transform* parent = nullptr) {
    return *engine->CreateObject(name, parent).AddComponent<Recorder>();
  }
  std::vector<std::string> journal;
};

TEST_F(LifecycleTest, AwakeAtOnceStartNextStepThenUpdatesInCreationOrder) {
  Make("a");
  Make("b");
  EXPECT_THAT(journal, ElementsAre("a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"));
  journal.clear();
  Frames(2);
  EXPECT_THAT(journal,
              ElementsAre("a:Start", "b:Start", "a:Update", "b:Update", "a:Update", "b:Update"));
}

TEST_F(LifecycleTest, ObjectMadeDuringUpdateStartsAndUpdatesNextFrame) {
  Recorder& a = Make("a");
  a.onUpdate = [this](Recorder& self) {
    if (engine->frames() == 1) Make("late");
    self.onUpdate = nullptr;
  };
  Frames(1);
  journal.clear();
  Frames(1);
  EXPECT_THAT(journal, ElementsAre("late:Start", "a:Update", "late:Update"));
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationBeforeAwakeAndStart) {
  GameObject& parent = engine->CreateObject("parent");
  parent.SetActive(false);
  Make("child", &parent.transform());
  Frames(1);
  EXPECT_TRUE(journal.empty());
  parent.SetActive(true);
  EXPECT_THAT(journal, ElementsAre("child:Awake", "child:OnEnable"));
  Frames(1);
  EXPECT_THAT(journal, ElementsAre("child:Awake", "child:OnEnable", "child:Start", "child:Update"));
  journal.clear();
  parent.SetActive(false);
  Frames(1);
  EXPECT_THAT(journal, ElementsAre("child:OnDisable"));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameThenHandlesGoEmpty) {
  Recorder& a = Make("a");
  Recorder& b = Make("b");
  GameObject& child = engine->CreateObject("child", &a.transform());
  Ref<GameObject> aRef(&a.gameObject());
  Ref<Recorder> bRef(&b);
  Ref<GameObject> childRef(&child);
  a.onUpdate = [&](Recorder& self) {
    engine->Destroy(self.gameObject());
    self.onUpdate = nullptr;
  };
  Frames(1);  // start; a destroys itself in its update but still finishes the frame
  EXPECT_THAT(journal, testing::Contains("b:Update"));
  EXPECT_THAT(journal, testing::Contains("a:OnDestroy"));
  EXPECT_FALSE(aRef);
  EXPECT_FALSE(childRef);  // children go with their parent
  EXPECT_TRUE(bRef);
  EXPECT_EQ(bRef.Get(), &b);
  journal.clear();
  Frames(1);
  EXPECT_THAT(journal, ElementsAre("b:Update"));
  // A new object may reuse the slot; the old handle must not see it.
  GameObject& fresh = engine->CreateObject("fresh");
  EXPECT_FALSE(aRef);
  EXPECT_EQ(Ref<GameObject>(&fresh).Get(), &fresh);
}

TEST_F(LifecycleTest, HandleMarkedForDestroyStillReadsUntilTheFrameEnds) {
  GameObject& o = engine->CreateObject("o");
  Ref<GameObject> ref(&o);
  engine->Destroy(o);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(ref->destroying());
  Frames(1);
  EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- timed calls

class CallTest : public LifecycleTest {};

TEST_F(CallTest, DelayedAndRepeatingCallsRunOnGameTimeInDueOrder) {
  Recorder& a = Make("a");
  a.CallLater(0.25f, &Recorder::Once);
  a.CallEvery(0.0f, 0.1f, &Recorder::Tick);
  std::vector<std::pair<uint64_t, std::string>> seen;
  for (int f = 1; f <= 18; ++f) {
    journal.clear();
    engine->Step(1.0f / 60.0f);
    for (const std::string& j : journal)
      if (j == "a:Tick" || j == "a:Once") seen.emplace_back(engine->frames(), j);
  }
  // Frame n ends at n/60 s of game time: ticks at 0 (frame 1), 0.1, 0.2, 0.3 and the
  // single call at 0.25, in the order they fall due.
  using Seen = std::pair<uint64_t, std::string>;
  EXPECT_THAT(seen, ElementsAre(Seen{1, "a:Tick"}, Seen{6, "a:Tick"}, Seen{12, "a:Tick"},
                                Seen{15, "a:Once"}, Seen{18, "a:Tick"}));
}

// A frame far longer than a repeating call's interval, or a clock so far on that the interval
// no longer moves it, costs a bounded number of calls and never hangs the frame; a call that
// skipped what it missed keeps its phase.
TEST_F(CallTest, ARepeatingCallCatchesUpABoundedNumberOfTimesAFrame) {
  const double tick = 1.0 / 1024;  // exact in floats and doubles
  Recorder& a = Make("a");
  a.CallEvery(0.0f, static_cast<float>(tick), &Recorder::Tick);
  auto ticks = [&] {
    const auto n = std::count(journal.begin(), journal.end(), "a:Tick");
    journal.clear();
    return n;
  };
  engine->Step(1.0f);  // 1025 calls due at 0, 1/1024, ... 1
  EXPECT_EQ(ticks(), Engine::kMaxCatchUpsPerFrame);
  engine->Step(static_cast<float>(tick / 2));
  EXPECT_EQ(ticks(), 0) << "the missed calls are skipped, the next one is at 1 + 1/1024";
  engine->Step(static_cast<float>(tick / 2));
  EXPECT_EQ(ticks(), 1);

  // A clock so far on that adding the interval leaves it where it was.
  Time::time = 1e18;
  Recorder& b = Make("b");
  b.CallEvery(0.0f, 0.1f, &Recorder::Tick);
  for (int frame = 0; frame < 3; ++frame) {
    engine->Step(1.0f / 60);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:Tick"), 1) << frame;
    journal.clear();
  }
}

// Makes many calls from within a call of its own.
class Spawner : public Behaviour {
 public:
  int ticks = 0, onces = 0;
  void Tick() {
    ++ticks;
    for (int i = 0; i < 64; ++i) CallLater(0.0f, &Spawner::Once);
  }
  void Once() { ++onces; }
};

// A repeating call that makes more calls than the list has room for while it runs goes on
// repeating in step with a plain one, and every call it made runs (in the next frame).
TEST_F(CallTest, ARepeatingCallThatMakesManyCallsGoesOnRepeating) {
  Recorder& plain = Make("plain");
  Spawner& spawner = *engine->CreateObject("spawner").AddComponent<Spawner>();
  plain.CallEvery(0.0f, 0.1f, &Recorder::Tick);
  spawner.CallEvery(0.0f, 0.1f, &Spawner::Tick);
  int plainTicks = 0;
  for (int f = 0; f < 60; ++f) {
    journal.clear();
    engine->Step(1.0f / 60.0f);
    plainTicks += static_cast<int>(std::count(journal.begin(), journal.end(), "plain:Tick"));
  }
  EXPECT_GE(plainTicks, 9);
  EXPECT_EQ(spawner.ticks, plainTicks);
  engine->Step(1.0f / 600.0f);  // the last tick's calls, and no new tick
  EXPECT_EQ(spawner.onces, 64 * spawner.ticks);
}

TEST_F(CallTest, TimeScaleZeroFreezesCallsButUpdatesRunWithZeroDelta) {
  Recorder& a = Make("a");
  a.CallEvery(0.1f, 0.1f, &Recorder::Tick);
  float lastDelta = -1;
  a.onUpdate = [&](Recorder&) { lastDelta = Time::deltaTime; };
  Time::timeScale = 0;
  Frames(60);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:Tick"), 0);
  EXPECT_EQ(lastDelta, 0.0f);
  EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-4);
  Time::timeScale = 1;
  Frames(7);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:Tick"), 1);
}

TEST_F(CallTest, CancellingByFunctionOrAllAndEndingWithTheObject) {
  Recorder& a = Make("a");
  a.CallEvery(0.0f, 0.1f, &Recorder::Tick);
  a.CallLater(0.05f, &Recorder::Once);
  EXPECT_TRUE(a.IsCalling(&Recorder::Tick));
  a.CancelCalls(&Recorder::Tick);
  EXPECT_FALSE(a.IsCalling(&Recorder::Tick));
  EXPECT_TRUE(a.IsCalling(&Recorder::Once));
  Frames(10);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:Tick"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:Once"), 1);

  Recorder& b = Make("b");
  b.CallEvery(0.0f, 0.1f, &Recorder::Tick);
  b.CancelCalls();
  Recorder& c = Make("c");
  c.CallEvery(0.0f, 0.1f, &Recorder::Tick);
  engine->Destroy(c.gameObject());
  journal.clear();
  Frames(30);  // c's call would have run in its last frame; then it is gone
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:Tick"), 0);
  EXPECT_LE(std::count(journal.begin(), journal.end(), "c:Tick"), 1);
}

// ---------------------------------------------------------------- routines

class RoutineTest : public LifecycleTest {
 protected:
  Routine Steps(std::vector<std::string>& out, float wait) {
    out.push_back("begin");
    co_await WaitFrame();
    out.push_back("frame " + std::to_string(engine->frames()));
    co_await WaitSeconds(wait);
    out.push_back("waited " + std::to_string(engine->frames()));
  }
};

TEST_F(RoutineTest, RunsToItsFirstWaitThenResumesOnFramesAndGameTime) {
  Recorder& a = Make("a");
  std::vector<std::string> out;
  Frames(1);
  a.StartRoutine(Steps(out, 0.5f));
  EXPECT_THAT(out, ElementsAre("begin"));
  Frames(1);
  EXPECT_THAT(out, ElementsAre("begin", "frame 2"));
  Time::timeScale = 0;
  Frames(100);  // game time stands still
  EXPECT_EQ(out.size(), 2u);
  Time::timeScale = 1;
  Frames(29);
  EXPECT_EQ(out.size(), 2u);
  Frames(1);  // 0.5 s of game time after frame 2
  EXPECT_THAT(out, ElementsAre("begin", "frame 2", "waited 132"));
}

TEST_F(RoutineTest, EndsWithItsObjectOrWhenStoppedOrWhenTheObjectGoesInactive) {
  Recorder& a = Make("a");
  Recorder& b = Make("b");
  Recorder& c = Make("c");
  std::vector<std::string> outA, outB, outC;
  a.StartRoutine(Steps(outA, 0.1f));
  const RoutineId id = b.StartRoutine(Steps(outB, 0.1f));
  c.StartRoutine(Steps(outC, 0.1f));
  engine->Destroy(a.gameObject());
  b.StopRoutine(id);
  c.gameObject().SetActive(false);
  Frames(20);
  EXPECT_THAT(outA, ElementsAre("begin", "frame 1"));  // resumed once in its last frame
  EXPECT_THAT(outB, ElementsAre("begin"));
  EXPECT_THAT(outC, ElementsAre("begin"));
}

TEST_F(RoutineTest, ARoutineMayDeactivateItsOwnObject) {
  Recorder& a = Make("a");
  std::vector<std::string> out;
  auto selfStop = [&](Recorder& self) -> Routine {
    co_await WaitFrame();
    self.gameObject().SetActive(false);
    out.push_back("after");  // runs to the next wait, then the routine ends
    co_await WaitFrame();
    out.push_back("never");
  };
  a.StartRoutine(selfStop(a));
  Frames(5);
  EXPECT_THAT(out, ElementsAre("after"));
}

// ---------------------------------------------------------------- contacts

class ContactTest : public LifecycleTest {
 protected:
  BoxCollider& Box(const std::string& name, Vector3 at, bool trigger) {
    Recorder& r = Make(name);
    r.transform().SetPosition(at);
    auto* box = r.gameObject().AddComponent<BoxCollider>();
    box->isTrigger = trigger;
    return *box;
  }
  long Count(const std::string& what) const {
    return std::count(journal.begin(), journal.end(), what);
  }
  std::vector<std::string> Enters() const {
    std::vector<std::string> out;
    for (const std::string& line : journal)
      if (line.find(":Enter ") != std::string::npos) out.push_back(line);
    return out;
  }
};

TEST_F(ContactTest, OneEnterPerNewOverlapOnBothSides) {
  BoxCollider& bike = Box("bike", {0, 0, 0}, true);
  Box("car", {0, 0, 5}, false);
  Box("wall", {0, 0, -5}, false);
  Box("other", {0, 0, 20}, false);
  Frames(1);
  EXPECT_EQ(Count("bike:Enter car"), 0);
  bike.transform().SetPosition({0, 0, 4.5f});
  Frames(3);
  EXPECT_EQ(Count("bike:Enter car"), 1);
  EXPECT_EQ(Count("car:Enter bike"), 1);
  bike.transform().SetPosition({0, 0, 10});  // parts
  Frames(1);
  bike.transform().SetPosition({0, 0, 5.2f});  // overlaps again
  Frames(1);
  EXPECT_EQ(Count("bike:Enter car"), 2);
  EXPECT_EQ(Count("bike:Enter wall") + Count("bike:Enter other"), 0);
}

TEST_F(ContactTest, RotationWidensBoundsAndSolidPairsOrBoundsOnlyGiveNoEvents) {
  BoxCollider& beam = Box("beam", {0, 0, 0}, true);
  beam.size = {10, 1, 1};
  Box("post", {0, 0, 4}, false);
  Frames(1);
  EXPECT_EQ(Count("beam:Enter post"), 0);
  beam.transform().SetLocalEulerAngles({0, 90, 0});  // the beam now lies along z
  const Bounds b = beam.bounds();
  EXPECT_NEAR(b.size().z, 10.0f, 1e-4f);
  EXPECT_NEAR(b.size().x, 1.0f, 1e-4f);
  Frames(1);
  EXPECT_EQ(Count("beam:Enter post"), 1);

  Box("solidA", {50, 0, 0}, false);
  Box("solidB", {50, 0, 0.5f}, false);
  BoxCollider& road = Box("road", {-50, 0, 0}, false);
  road.contacts = false;
  Box("rider", {-50, 0, 0}, true);
  Frames(2);
  EXPECT_EQ(Count("solidA:Enter solidB"), 0);
  EXPECT_EQ(Count("rider:Enter road"), 0);
}

TEST_F(ContactTest, BoundsFollowTheParentsOffsetsScalesAndTurns) {
  GameObject& tile = engine->CreateObject("tile");
  tile.transform().SetPosition({3, 0, 240});
  tile.transform().SetLocalScale({2, 1, 1});
  GameObject& marker = engine->CreateObject("marker", &tile.transform());
  marker.transform().SetLocalPosition({1, 0, -40});
  BoxCollider* box = marker.AddComponent<BoxCollider>();
  box->center = {0, 6, 0};
  box->size = {80, 12, 2};
  const auto near = [](Vector3 a, Vector3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vector3(1e-3f)));
  };
  EXPECT_TRUE(near(box->bounds().min, {-75, 0, 199}));
  EXPECT_TRUE(near(box->bounds().max, {85, 12, 201}));
  tile.transform().SetLocalEulerAngles({0, 180, 0});  // turned round: the marker lies ahead
  EXPECT_TRUE(near(box->bounds().min, {-79, 0, 279}));
  EXPECT_TRUE(near(box->bounds().max, {81, 12, 281}));
}

// A box's bounds are kept between changes: every change anywhere up its chain, to the box
// itself or to the chain's shape must show at the next question, and none may be missed
// because the bounds were asked for just before.
TEST_F(ContactTest, KeptBoundsFollowEveryChangeUpTheChain) {
  GameObject& road = engine->CreateObject("road");
  GameObject& tile = engine->CreateObject("tile", &road.transform());
  GameObject& other = engine->CreateObject("other");
  other.transform().SetPosition({0, 0, 1000});
  GameObject& marker = engine->CreateObject("marker", &tile.transform());
  BoxCollider* box = marker.AddComponent<BoxCollider>();
  box->size = {2, 2, 2};
  struct Case {
    const char* change;
    std::function<void()> apply;
    Vector3 min, max;
  };
  const std::vector<Case> cases = {
      {"as made", [] {}, {-1, -1, -1}, {1, 1, 1}},
      {"the road moved",
       [&] {
         road.transform().SetPosition({10, 0, 0});
       },
       {9, -1, -1},
       {11, 1, 1}},
      {"the tile scaled",
       [&] {
         tile.transform().SetLocalScale({3, 1, 1});
       },
       {7, -1, -1},
       {13, 1, 1}},
      {"the marker moved",
       [&] {
         marker.transform().SetLocalPosition({0, 0, 5});
       },
       {7, -1, 4},
       {13, 1, 6}},
      {"the box's centre",
       [&] {
         box->center = {0, 1, 0};
       },
       {7, 0, 4},
       {13, 2, 6}},
      {"the box's size",
       [&] {
         box->size = {2, 4, 2};
       },
       {7, -1, 4},
       {13, 3, 6}},
      {"the road turned",
       [&] {
         road.transform().SetLocalEulerAngles({0, 180, 0});
       },
       {7, -1, -6},
       {13, 3, -4}},
      {"another parent",
       [&] { marker.transform().SetParent(&other.transform()); },
       {-1, -1, 1004},
       {1, 3, 1006}},
      {"the old chain moved",
       [&] {
         road.transform().SetPosition({500, 0, 0});
       },
       {-1, -1, 1004},
       {1, 3, 1006}},
      {"the new parent moved",
       [&] {
         other.transform().SetPosition({0, 0, 0});
       },
       {-1, -1, 4},
       {1, 3, 6}},
  };
  const auto near = [](Vector3 a, Vector3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vector3(1e-3f)));
  };
  for (const Case& c : cases) {
    c.apply();
    for (int ask = 0; ask < 2; ++ask) {  // worked out, then kept
      const Bounds b = box->bounds();
      EXPECT_TRUE(near(b.min, c.min) && near(b.max, c.max))
          << c.change << ": " << b.min.x << "," << b.min.y << "," << b.min.z << " to " << b.max.x
          << "," << b.max.y << "," << b.max.z;
    }
  }
}

TEST_F(ContactTest, InactiveObjectsTakeNoPartAndNewcomersAlreadyOverlappingCount) {
  BoxCollider& bike = Box("bike", {0, 0, 0}, true);
  BoxCollider& item = Box("item", {0, 0, 0}, false);
  item.gameObject().SetActive(false);
  Frames(2);
  EXPECT_EQ(Count("bike:Enter item"), 0);
  item.gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(Count("bike:Enter item"), 1);
  Box("spawned", {0, 0, 0.2f}, false);
  Frames(1);
  EXPECT_EQ(Count("bike:Enter spawned"), 1);
  (void)bike;
}

// Boxes by centre and half size.
Bounds Box3(Vector3 centre, Vector3 half = {0.5f, 0.5f, 0.5f}) {
  return {centre - half, centre + half};
}

TEST(SweptOverlapTest, FirstMomentOfTouchAlongTheFrame) {
  const Bounds marker = Box3({0, 0, 0}, {40, 6, 1});  // a tunnel marker, 2 deep
  struct Case {
    const char* what;
    Bounds a0, a1, b0, b1;
    std::optional<float> touch;
  };
  const Case cases[] = {
      // From 5.5 before the marker to 4.5 past it: the front reaches it after 3.5 of 10.
      {"passes through in one step", Box3({0, 0, -5}), Box3({0, 0, 5}), marker, marker, 0.35f},
      {"stops short", Box3({0, 0, -5}), Box3({0, 0, -3}), marker, marker, std::nullopt},
      {"ends face to face", Box3({0, 0, -5}), Box3({0, 0, -1.5f}), marker, marker, std::nullopt},
      {"already overlapping, standing", Box3({0, 0, 0.5f}), Box3({0, 0, 0.5f}), marker, marker,
       0.0f},
      {"moving apart from an overlap", Box3({0, 0, 0.5f}), Box3({0, 0, 9}), marker, marker, 0.0f},
      {"beside it, never touching", Box3({50, 0, -5}), Box3({50, 0, 5}), marker, marker,
       std::nullopt},
      // Head-on at 10 and 30 a frame, 21 apart between the faces: they meet after 21/40.
      {"both moving", Box3({0, 0, 0}), Box3({0, 0, 10}), Box3({0, 0, 22}), Box3({0, 0, -8}),
       21.0f / 40},
      {"both moving the same way, apart", Box3({0, 0, 0}), Box3({0, 0, 10}), Box3({0, 0, 3}),
       Box3({0, 0, 13}), std::nullopt},
      // Past a corner on the diagonal: the boxes around each path meet, the boxes never do.
      {"diagonal past a corner", Box3({-3, 0, 0}), Box3({0, 0, 3}), Box3({0, 0, 0}),
       Box3({0, 0, 0}), std::nullopt},
      // A beam turning a quarter turn, its bounds growing from 1 to 10 along z.
      {"turning box", Box3({0, 0, 0}, {5, 0.5f, 0.5f}), Box3({0, 0, 0}, {0.5f, 0.5f, 5}),
       Box3({0, 0, 4}), Box3({0, 0, 4}), 3.0f / 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<float> got = SweptOverlap(c.a0, c.a1, c.b0, c.b1);
    ASSERT_EQ(got.has_value(), c.touch.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.touch, 1e-5f);
      // The same moment asked the other way round.
      EXPECT_EQ(SweptOverlap(c.b0, c.b1, c.a0, c.a1), got);
    }
  }
}

// A rider crossing markers and items at 400 units a second, through an oncoming car.
class SweptContactTest : public ContactTest {
 protected:
  std::vector<std::string> Ride(float dt) {
    FreshEngine();
    BoxCollider& rider = Box("rider", {0, 0, 0}, true);
    rider.size = {1, 1.5f, 2.2f};
    for (float z : {30.0f, 95.5f, 170.0f}) Box("marker", {0, 0, z}, false).size = {80, 12, 2};
    for (float z : {60.0f, 131.0f}) Box("item", {0, 0, z}, false).size = {4, 4, 4};
    BoxCollider& car = Box("car", {0, 0, 200}, false);
    car.size = {7, 5, 18};
    Frames(1, dt);
    journal.clear();
    for (long step = std::lround(0.5f / dt); step > 0; --step) {
      rider.transform().Translate({0, 0, 400 * dt});
      car.transform().Translate({0, 0, -100 * dt});
      Frames(1, dt);
    }
    std::vector<std::string> enters;
    for (const std::string& line : Enters())
      if (line.starts_with("rider:")) enters.push_back(line);
    return enters;
  }
  void FreshEngine() {
    journal.clear();
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_TEST_DATA_DIR "/core"});
  }
};

TEST_F(SweptContactTest, TheSameRideGivesTheSameContactsAtAnyFrameRate) {
  const std::vector<std::string> expected = {"rider:Enter marker", "rider:Enter item",
                                             "rider:Enter marker", "rider:Enter item",
                                             "rider:Enter car",    "rider:Enter marker"};
  for (float dt : {1.0f / 144, 1.0f / 60, 1.0f / 30, 0.05f}) {
    SCOPED_TRACE("dt " + std::to_string(dt));
    EXPECT_EQ(Ride(dt), expected);
  }
}

TEST_F(ContactTest, EnterOrderFollowsTheMomentOfTouchWithinAFrame) {
  // Made far one first, so the serials run against the order along the road.
  Box("far", {0, 0, 12}, false);
  Box("near", {0, 0, 4}, false);
  Box("sideA", {2.4f, 0, 8}, false).size = {5, 1, 1};   // both touched at the same moment:
  Box("sideB", {-2.4f, 0, 8}, false).size = {5, 1, 1};  // by the order they were made
  BoxCollider& rider = Box("rider", {0, 0, 0}, true);
  Frames(1);
  journal.clear();
  rider.transform().SetPosition({0, 0, 14});  // 14 in a frame: 840 a second, still a ride
  Frames(1);
  EXPECT_THAT(Enters(), ElementsAre("near:Enter rider", "rider:Enter near", "sideA:Enter rider",
                                    "rider:Enter sideA", "sideB:Enter rider", "rider:Enter sideB",
                                    "far:Enter rider", "rider:Enter far"));
  journal.clear();
  Frames(2);  // through and out: nothing more
  EXPECT_TRUE(Enters().empty());
}

TEST_F(ContactTest, BoxesPutSomewhereDoNotSweepThereButLandOnWhatIsThere) {
  BoxCollider& rider = Box("rider", {0, 0, 0}, true);
  Box("between", {0, 0, 50}, false);
  Box("there", {0, 0, 100}, false);
  Frames(1);
  rider.transform().SetPosition({0, 0, 100});  // 6,000 a second: put there, not ridden
  Frames(1);
  EXPECT_EQ(Count("rider:Enter between"), 0);
  EXPECT_EQ(Count("rider:Enter there"), 1);

  // Switched off, moved and switched on again: no sweep from where it was.
  rider.transform().SetPosition({0, 0, 60});
  Frames(1);
  rider.gameObject().SetActive(false);
  Frames(1);
  rider.gameObject().SetActive(true);
  rider.transform().SetPosition({0, 0, 45});  // a ride's length, across "between"
  Frames(1);
  EXPECT_EQ(Count("rider:Enter between"), 0);

  // While paused nothing rides: a move is a placement.
  Time::timeScale = 0;
  rider.transform().SetPosition({0, 0, 55});
  Frames(1);
  EXPECT_EQ(Count("rider:Enter between"), 0);
  Time::timeScale = 1;

  // A short move the game says is a placement (a rider set back on the road) does not
  // sweep either, however slow it would be as a ride.
  Time::timeScale = 0;
  rider.transform().SetPosition({0, 0, 40});
  Frames(1);
  Time::timeScale = 1;
  rider.MarkPlaced();
  rider.transform().SetPosition({0, 0, 55});  // 900 a second, across "between"
  Frames(1);
  EXPECT_EQ(Count("rider:Enter between"), 0);
  rider.transform().SetPosition({0, 0, 40});  // the mark lasts one step: this one rides
  Frames(1);
  EXPECT_EQ(Count("rider:Enter between"), 1);
}

// ---------------------------------------------------------------- finding

TEST_F(EngineTest, FindObjectSeesActiveObjectsOnlyWhileChildLookupSeesAll) {
  GameObject& canvas = engine->CreateObject("Canvas");
  GameObject& popup = engine->CreateObject("popup", &canvas.transform());
  GameObject& content = engine->CreateObject("content", &popup.transform());
  engine->CreateObject("txtLeft", &content.transform());
  popup.SetActive(false);

  EXPECT_EQ(engine->FindObject("Canvas"), &canvas);
  EXPECT_EQ(engine->FindObject("txtLeft"), nullptr);
  EXPECT_EQ(engine->FindObject("Canvas/popup/content/txtLeft"), nullptr);
  ASSERT_NE(canvas.transform().Find("popup/content/txtLeft"), nullptr);
  EXPECT_EQ(popup.transform().Find("content/txtLeft")->gameObject().name(), "txtLeft");
  EXPECT_EQ(popup.transform().Find("content/missing"), nullptr);
  EXPECT_EQ(popup.transform().Find("content/txtLeft")->Path(), "Canvas/popup/content/txtLeft");

  popup.SetActive(true);
  EXPECT_NE(engine->FindObject("txtLeft"), nullptr);
  EXPECT_NE(engine->FindObject("Canvas/popup/content/txtLeft"), nullptr);
}

// Finding a component is answered from what was found before while nothing it rests on
// has changed; every kind of change must be seen by the next ask.
TEST_F(EngineTest, FindComponentSeesEveryChangeOfObjectsComponentsParentsOrderAndActivity) {
  GameObject& root = engine->CreateObject("root");
  GameObject& a = engine->CreateObject("a", &root.transform());
  GameObject& b = engine->CreateObject("b", &root.transform());
  GameObject& holder = engine->CreateObject("holder");
  Recorder* onA = nullptr;
  Recorder* onB = nullptr;
  struct Change {
    const char* what;
    std::function<void()> make;
    std::function<Recorder*()> active, any;  // what each kind of search must find now
  };
  const std::vector<Change> changes = {
      {"nothing to find", [] {}, [] { return nullptr; }, [] { return nullptr; }},
      {"a component on an inactive object",
       [&] {
         b.SetActive(false);
         onB = b.AddComponent<Recorder>();
       },
       [] { return nullptr; }, [&] { return onB; }},
      {"the object switched on", [&] { b.SetActive(true); }, [&] { return onB; },
       [&] { return onB; }},
      {"one more on an earlier sibling", [&] { onA = a.AddComponent<Recorder>(); },
       [&] { return onA; }, [&] { return onA; }},
      {"the earlier sibling put last", [&] { a.transform().SetAsLastSibling(); },
       [&] { return onB; }, [&] { return onB; }},
      {"the parent switched off", [&] { root.SetActive(false); }, [] { return nullptr; },
       [&] { return onB; }},
      {"one moved under an active root", [&] { a.transform().SetParent(&holder.transform()); },
       [&] { return onA; }, [&] { return onB; }},
      {"the first one gone",
       [&] {
         engine->Destroy(b);
         engine->Step(0);
       },
       [&] { return onA; }, [&] { return onA; }},
      {"the other gone with its parent",
       [&] {
         engine->Destroy(holder);
         engine->Step(0);
       },
       [] { return nullptr; }, [] { return nullptr; }},
      {"a new object with one", [&] { onA = engine->CreateObject("c").AddComponent<Recorder>(); },
       [&] { return onA; }, [&] { return onA; }},
  };
  for (const Change& change : changes) {
    change.make();
    EXPECT_EQ(engine->FindComponent<Recorder>(), change.active()) << change.what;
    EXPECT_EQ(engine->FindComponent<Recorder>(true), change.any()) << change.what;
    EXPECT_EQ(engine->FindComponent<Behaviour>(true), change.any()) << change.what;
  }
}

TEST_F(EngineTest, RotationAnglesReadBackInZeroTo360AndWorldPlacementComposes) {
  GameObject& parent = engine->CreateObject("parent");
  GameObject& child = engine->CreateObject("child", &parent.transform());
  child.transform().SetLocalEulerAngles({-10, 370, -90});
  const Vector3 e = child.transform().localEulerAngles();
  EXPECT_FLOAT_EQ(e.x, 350);
  EXPECT_FLOAT_EQ(e.y, 10);
  EXPECT_FLOAT_EQ(e.z, 270);

  parent.transform().SetPosition({0, 0, 100});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  child.transform().SetLocalEulerAngles({0, 0, 0});
  child.transform().SetLocalPosition({0, 0, 10});
  const Vector3 p = child.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, 100, 1e-4);
  EXPECT_NEAR(child.transform().eulerAngles().y, 90, 1e-3);
  child.transform().SetParent(nullptr, true);
  EXPECT_NEAR(child.transform().localPosition().x, 10, 1e-4);
  EXPECT_NEAR(child.transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(engine->roots().size(), 2u);
}

// However an object is turned, its rotation read afterwards is the one its new angles
// give, never one kept from before, down to the last bit.
TEST_F(EngineTest, EveryWayOfTurningIsSeenByTheNextReadOfTheRotation) {
  struct Case {
    const char* name;
    void (*turn)(Transform&);
  };
  const Case cases[] = {
      {"local angles",
       [](Transform& t) {
         t.SetLocalEulerAngles({0, 187, 0});
       }},
      {"a turn added",
       [](Transform& t) {
         t.Rotate({0, 7, 0});
       }},
      {"a local rotation",
       [](Transform& t) {
         t.SetLocalRotation(QuaternionFromEuler({5, 40, 0}));
       }},
      {"a world rotation",
       [](Transform& t) {
         t.SetRotation(QuaternionFromEuler({0, 300, 20}));
       }},
      {"world angles",
       [](Transform& t) {
         t.SetEulerAngles({10, 0, 90});
       }},
      {"a new parent, world placement kept",
       [](Transform& t) {
         t.SetParent(&t.gameObject().engine().CreateObject("turned").transform(), true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = engine->CreateObject("parent");
    parent.transform().SetLocalEulerAngles({0, 30, 0});
    GameObject& object = engine->CreateObject("object", &parent.transform());
    object.transform().SetLocalEulerAngles({0, 90, 0});
    const Quaternion before = object.transform().localRotation();  // read, and so kept
    c.turn(object.transform());
    const Transform& t = object.transform();
    const Quaternion expected = QuaternionFromEuler(t.localEulerAngles());
    const Quaternion got = t.localRotation();
    EXPECT_NE(expected, before) << "the case turns the object";
    EXPECT_EQ(std::memcmp(&expected, &got, sizeof(Quaternion)), 0);
    const Transform* p = t.parent();
    EXPECT_EQ(t.forward(), (p ? p->rotation() * expected : expected) * Vector3(0, 0, 1));
  }
}

class Numbered : public EngineService {
 public:
  explicit Numbered(int n) : number(n) {}
  int number;
};

// A service put in place of another is the one found from then on, and every engine finds
// its own, however often it was asked for before.
TEST_F(EngineTest, AServicePutInPlaceOfAnotherIsTheOneFound) {
  engine->SetService<Numbered>(std::make_unique<Numbered>(1));
  EXPECT_EQ(engine->service<Numbered>().number, 1);
  engine->SetService<Numbered>(std::make_unique<Numbered>(2));
  EXPECT_EQ(engine->service<Numbered>().number, 2);
  {
    Engine second({engine->options().scenesDir});
    second.SetService<Numbered>(std::make_unique<Numbered>(3));
    EXPECT_EQ(second.service<Numbered>().number, 3);
    EXPECT_EQ(engine->service<Numbered>().number, 2);
  }
  EXPECT_EQ(engine->service<Numbered>().number, 2);
}

TEST(AngleTest, EveryAngleComesBackInOneWholeTurn) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {
      {0, 0},   {359.5f, 359.5f}, {360, 0},    {-0.0f, -0.0f}, {-90, 270},        {-360, 0},
      {725, 5}, {-725, 355},      {-1e-6f, 0}, {1e-6f, 1e-6f}, {3600.25f, 0.25f},
  };
  for (const Case& c : cases) {
    const float got = NormalizeAngle(c.in);
    EXPECT_EQ(got, c.out) << c.in;
  }
  EXPECT_TRUE(std::isnan(NormalizeAngle(std::nanf(""))));
}

TEST_F(EngineTest, EulerAnglesSurviveTheRoundTripThroughRotations) {
  for (Vector3 angles : {Vector3(350, 0, 0), Vector3(30, 180, 0), Vector3(10, 20, 30),
                         Vector3(0, 270, 345), Vector3(80, 45, 10)}) {
    const Vector3 back = EulerFromQuaternion(QuaternionFromEuler(angles));
    const Quaternion a = QuaternionFromEuler(angles), b = QuaternionFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << angles.x << " " << angles.y;
    EXPECT_NEAR(back.x, angles.x, 1e-2f);
  }
}

}  // namespace
}  // namespace motovia
