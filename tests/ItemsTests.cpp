// The road's items, speed-limit signs and finish line on the real race scene: when items
// are requested and placed, their spacing and order, the cristal of a race, what picking
// them up does, signs beside the road and never in tunnels, and the finish line.
#include <gtest/gtest.h>

#include <map>

#include "platform/core/Collider.h"
#include "platform/core/Random.h"
#include "platform/render/RenderTypes.h"
#include "tests/RaceWorldFixture.h"

namespace motovia {
namespace {

// Lets a test move the bike along the road in jumps and see what the road places in response.
// LoadQuietRace has to come first, since road() and the item references belong to the loaded race.
// Many tests then set the road's counters by hand, to single out one kind of item.
class ItemsTest : public RaceWorldTest {
 protected:
  // A race without traffic, so a bike jumping along the road meets nothing.
  void LoadQuietRace(int level, int mode) {
    LoadRace(level, mode);
    cars().carTemplates.clear();
  }

  // metres is the bike's distance in the frame of the placing, while at is where the item stands,
  // about 195 m further on.
  struct Placed {
    std::string kind;
    float metres;
    Vector3 at;
  };
  // Moves the bike one whole metre a frame from `from` to `to`, noting every item the road
  // places on the way.
  std::vector<Placed> Ride(float from, float to) {
    // Both ends are included, and whole floats step exactly, so the last metre isn't missed. An
    // item counts as placed when its reference is alive after the frame and differs from the one
    // before. A removal alone is therefore not noted, but an item replaced within one frame is.
    std::vector<Placed> placed;
    RoadManager& r = road();
    for (float m = from; m <= to; m += 1) {
      const Ref<GameObject> before[] = {r.itemMoneyInstance, r.itemTimeInstance,
                                        r.itemCristalInstance};
      PlaceBikeAtMetres(m);
      Frames(1);
      const Ref<GameObject> after[] = {r.itemMoneyInstance, r.itemTimeInstance,
                                       r.itemCristalInstance};
      const char* kinds[] = {"money", "time", "cristal"};
      for (int k = 0; k < 3; ++k)
        if (after[k] && !(after[k] == before[k]))
          placed.push_back({kinds[k], Game::distance, after[k]->transform().position()});
    }
    return placed;
  }
  static std::vector<float> MetresOf(const std::vector<Placed>& placed, const std::string& kind) {
    std::vector<float> out;
    for (const Placed& p : placed)
      if (p.kind == kind) out.push_back(p.metres);
    return out;
  }
};

TEST_F(ItemsTest, TheRoadsTemplatesCarryTheNamesAndPartsTheRaceLooksFor) {
  LoadQuietRace(1, 1);
  RoadManager& r = road();
  // Picking up and finding signs both go by object names, so an instance has to keep its
  // template's name exactly.
  for (const TemplateRef* t : {&r.itemMoney, &r.itemTime, &r.itemCristal}) {
    SCOPED_TRACE(t->name);
    GameObject* item = engine->Instantiate(t->name);
    ASSERT_NE(item, nullptr);
    const BoxCollider* box = item->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);  // on the object the bike recognises by name
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(item->name(), t->name);
  }
  // Signs and the finish line share the activeSigns list and are told apart by this part of the
  // name, so the finish template must not contain it.
  EXPECT_NE(r.speedLimitSign.name.find("speed"), std::string::npos);
  EXPECT_EQ(r.finishTemplate.name.find("speed"), std::string::npos);
  GameObject* finish = engine->Instantiate(r.finishTemplate.name);
  ASSERT_NE(finish, nullptr);
  EXPECT_NE(finish->transform().Find("frame"), nullptr);
  // Nothing of the finish line is in the bike's way.
  std::vector<BoxCollider*> boxes;
  finish->GetComponentsInChildren<BoxCollider>(boxes, true);
  EXPECT_TRUE(boxes.empty());
  GameObject* hit = engine->Instantiate("hit");
  ASSERT_NE(hit, nullptr);
  ASSERT_NE(hit->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_FALSE(hit->GetComponent<MeshRenderer>()->enabled);
}

TEST_F(ItemsTest, DistanceTests) {
  LoadQuietRace(1, 1);
  RoadManager& r = road();
  struct Case {
    float levelDistance, d, timeRate, lastItem;
    bool final, half, timeDue, justSpawned;
  };
  // The spawn point is 195 m ahead of the bike: 55 + 195 = 250 is half of 500, and 305 + 195 = 500
  // is the finish. A time item is due when the remainder of d by the rate is from 1 to 5, so 505
  // is due, 500 and 506 are not, and distances below the first multiple don't count. An item was
  // just spawned while less than 50 m have passed: 305 - 260 = 45 is too soon, 304 - 254 = 50 is
  // not.
  const Case cases[] = {
      {500, 54, 50, 0, false, false, true, false},     // 54 % 50 = 4
      {500, 55, 50, 0, false, true, true, false},      // the spawn point at the middle
      {500, 305, 50, 260, true, true, true, true},     // the spawn point at the finish
      {500, 304, 50, 254, false, true, true, false},   // 50 after the last item
      {1000, 500, 500, 0, false, true, false, false},  // a multiple is not yet due
      {1000, 501, 500, 0, false, true, true, false},
      {1000, 505, 500, 0, false, true, true, false},
      {1000, 506, 500, 0, false, true, false, false},
      {1000, 1, 500, 0, false, false, false, true},  // below the first 500 m
      {1000, 3, 500, 0, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("L " + std::to_string(c.levelDistance) + " d " + std::to_string(c.d));
    // The checks are called directly on values set by hand, without stepping a frame in between,
    // so the road's own update can't change them first.
    LevelManager::levelDistance = c.levelDistance;
    Game::distance = c.d;
    r.itemTimeSpawnRate = c.timeRate;
    r.distanceLastItemSpawn = c.lastItem;
    EXPECT_EQ(r.IsFinalDistanceToSpawn(), c.final);
    EXPECT_EQ(r.IsHalfDistance(), c.half);
    EXPECT_EQ(r.IsDistanceToSpawn(), c.timeDue);
    EXPECT_EQ(r.JustSpawnedItem(), c.justSpawned);
  }
}

TEST_F(ItemsTest, SetUpFollowsTheLevelAndTheMode) {
  struct Case {
    int mode;
    float timeRate;
  };
  for (const Case c : {Case{1, 50}, Case{2, 500}, Case{3, 500}}) {
    // Level, mode and counters live in statics that would carry over from the previous case.
    FreshRun();
    LoadQuietRace(3, c.mode);
    EXPECT_EQ(road().levelItemsMoney, 5) << c.mode;
    EXPECT_EQ(road().itemTimeSpawnRate, c.timeRate) << c.mode;
  }
}

TEST_F(ItemsTest, AShortEasyLevelHasMoneyItemsThroughItsSecondHalfOnly) {
  LoadQuietRace(1, 1);  // 500 m
  ASSERT_EQ(LevelManager::levelDistance, 500);
  // The cristal is a matter of chance and would take up a 50 m slot, shifting the metres checked
  // below.
  road().hasCristal = false;
  const std::vector<Placed> placed = Ride(0, 500);
  const std::vector<float> money = MetresOf(placed, "money");
  ASSERT_FALSE(money.empty());
  EXPECT_EQ(money[0], 55);  // the spawn point reaches 250 m
  EXPECT_TRUE(MetresOf(placed, "time").empty());
  for (size_t i = 1; i < money.size(); ++i) EXPECT_GE(money[i] - money[i - 1], 50);
  // The last metre at which an item may come is 305, since 305 + 195 reaches the finish at 500.
  for (float m : money) EXPECT_LT(m + 195, 500 + 1) << "after the spawn point reached the finish";
  for (const Placed& p : placed) {
    EXPECT_EQ(p.at.y, 3);  // the template's own height
    // The four x values are the middles of the lanes; they are set and not computed, so they can
    // be compared exactly.
    EXPECT_TRUE(p.at.x == -21 || p.at.x == -7 || p.at.x == 7 || p.at.x == 21) << p.at.x;
    // The spawn point is 700 units ahead of the bike, which at 3.6 units a metre is about 194.4 m.
    EXPECT_NEAR(p.at.z, ZAtMetres(p.metres) + 700, 1e-3);
  }
}

TEST_F(ItemsTest, MoneyItemsFollowEachOtherUntilTheFifthIsUsed) {
  LoadQuietRace(46, 1);  // 5000 m
  road().hasCristal = false;
  // The ride starts just before the half of 5000 m comes into reach: 2305 + 195 = 2500. It ends
  // before the spawn point reaches the finish at 4805, so the items stop because five are used up
  // and not because the level ends.
  const std::vector<float> money = MetresOf(Ride(2300, 4800), "money");
  ASSERT_EQ(money.size(), 5u);
  EXPECT_EQ(money[0], 2305);
  EXPECT_EQ(road().levelItemsMoney, 0);
  // Each one waits until the last is removed, 100 units behind the bike.
  for (size_t i = 1; i < money.size(); ++i) EXPECT_GT(money[i] - money[i - 1], 194);
}

TEST_F(ItemsTest, TimeItemsComeJustAfterEachFiveHundredMetres) {
  LoadQuietRace(16, 2);  // 2000 m, time mode
  road().hasCristal = false;
  road().levelItemsMoney = 0;  // only time items
  // At 500 m the remainder is 0 and no item is due yet, so the first comes one metre later. There
  // is none for 2000, as the spawn point has reached the finish by 1805 m.
  const std::vector<float> time = MetresOf(Ride(0, 2000), "time");
  EXPECT_EQ(time, (std::vector<float>{501, 1001, 1501}));
}

TEST_F(ItemsTest, NoTimeItemOnAFiveHundredMetreLevel) {
  LoadQuietRace(1, 2);
  // The first time item would come at 501 m, but the spawn point reaches the finish at 305 m,
  // after which nothing new is requested.
  EXPECT_TRUE(MetresOf(Ride(0, 500), "time").empty());
}

TEST_F(ItemsTest, RequestsOfOneFrameAreServedOnePerFiftyMetresInOrder) {
  LoadQuietRace(46, 1);
  RoadManager& r = road();
  r.hasCristal = false;
  PlaceBikeAtMetres(100);
  Frames(1);
  // All three requests are made at once. The first is served in the next frame, as more than 50 m
  // have passed without an item; the others stay pending and follow 50 m apart, at 150 and 200, in
  // the fixed order money, time, cristal.
  r.itemMoneyToSpawn = r.itemTimeToSpawn = r.itemCristalToSpawn = 1;
  const std::vector<Placed> placed = Ride(100, 260);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].kind, "money");
  EXPECT_EQ(placed[0].metres, 100);
  EXPECT_EQ(placed[1].kind, "time");
  EXPECT_EQ(placed[1].metres, 150);
  EXPECT_EQ(placed[2].kind, "cristal");
  EXPECT_EQ(placed[2].metres, 200);
}

TEST_F(ItemsTest, APendingRequestIsStillServedOnceTheSpawnPointReachesTheFinish) {
  LoadQuietRace(1, 1);  // 500 m: the spawn point reaches the finish at 305 m
  RoadManager& r = road();
  r.hasCristal = false;
  r.levelItemsMoney = 0;  // money requests wait for good
  Ride(0, 299);
  r.itemCristalToSpawn = 1;
  // Set by hand so that the waiting request falls beyond 305 m: at 349 the last item is 49 m back
  // and still too near, at 350 it is far enough. This shows that the finish stops new requests but
  // not pending ones.
  r.distanceLastItemSpawn = 300;  // an item came late: the cristal must wait 50 m
  EXPECT_EQ(MetresOf(Ride(300, 349), "cristal").size(), 0u);
  EXPECT_EQ(MetresOf(Ride(350, 360), "cristal"), (std::vector<float>{350}));
  // No new requests once the spawn point has reached the finish.
  r.itemMoneyToSpawn = 0;
  Ride(361, 400);
  EXPECT_EQ(r.itemMoneyToSpawn, 0);
}

TEST_F(ItemsTest, TheCristalOfARace) {
  struct Case {
    int mode;
    int level;
  };
  for (const Case c : {Case{1, 1}, Case{2, 6}, Case{3, 46}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    FreshRun();
    LoadQuietRace(c.level, c.mode);
    RoadManager& r = road();
    const float L = LevelManager::levelDistance;
    int with = 0;
    const int runs = 400;
    for (int i = 0; i < runs; ++i) {
      // Cleared by hand before each draw, so a result of true can't be left over from the one
      // before.
      r.hasCristal = false;
      r.CheckHasCristal();
      if (!r.hasCristal) {
        EXPECT_EQ(engine->logLines().back(), "no Cristal");
        continue;
      }
      ++with;
      EXPECT_EQ(engine->logLines().back(),
                "has Cristal at: " + std::to_string(static_cast<int>(r.distanceToSpawnCristal)));
      // The range keeps the cristal in the second half and within reach of the spawn point before
      // the finish: on a 500 m level it lies from 250 to 305.
      EXPECT_GE(r.distanceToSpawnCristal, L / 2);
      EXPECT_LE(r.distanceToSpawnCristal, L - 195);
      EXPECT_EQ(r.distanceToSpawnCristal, std::round(r.distanceToSpawnCristal));
    }
    if (c.mode == 3) {
      EXPECT_EQ(with, runs);
    } else {
      // In modes 1 and 2 about half the races have one. The limits of 160 and 240 in 400 draws
      // leave wide room around 200, so chance alone will hardly fail the test.
      EXPECT_GT(with, runs * 4 / 10);
      EXPECT_LT(with, runs * 6 / 10);
    }
  }
}

TEST_F(ItemsTest, TheCristalIsRequestedWhenTheSpawnPointReachesItsPlace) {
  LoadQuietRace(46, 3);
  RoadManager& r = road();
  r.levelItemsMoney = 0;
  // A rate far beyond the length of the level means that no time item falls due, and with no money
  // items either the cristal needn't wait for a slot.
  r.itemTimeSpawnRate = 1e6f;
  r.hasCristal = true;
  r.distanceToSpawnCristal = 3000;
  // The place is measured at the spawn point, so the request comes 195 m before the bike gets
  // there: 3000 - 195 = 2805.
  EXPECT_EQ(MetresOf(Ride(2700, 2900), "cristal"), (std::vector<float>{2805}));
  // It stays on the road until picked up, however far behind.
  Ride(3000, 3100);
  EXPECT_TRUE(r.itemCristalInstance);
}

TEST_F(ItemsTest, MoneyAndTimeItemsGoOnceAHundredUnitsBehindTheBike) {
  LoadQuietRace(46, 2);
  RoadManager& r = road();
  PlaceBike(0, 10000);
  Frames(1);
  // Items the race itself has placed are removed first, since their references are about to be
  // overwritten and there is one for each kind.
  for (Ref<GameObject>* live : {&r.itemMoneyInstance, &r.itemTimeInstance})
    if (GameObject* old = live->Get()) Destroy(*old);
  Frames(1);
  // One item is exactly 100 units behind and stays, the other a hundredth further and goes, so the
  // limit itself still counts as near. Both stand in an outer lane, away from the bike at x 0.
  GameObject* money = RoadManager::PlaceTemplate({"itemMoney"}, 21, 9900);
  GameObject* time = RoadManager::PlaceTemplate({"itemTime"}, 21, 9899.99f);
  r.itemMoneyInstance = money;
  r.itemTimeInstance = time;
  // References are kept because the raw pointer of a removed item dangles after the next frame.
  const Ref<GameObject> moneyRef = money, timeRef = time;
  r.CheckDeleteItem();
  Frames(1);
  EXPECT_TRUE(moneyRef);
  EXPECT_FALSE(timeRef);
}

TEST_F(ItemsTest, ItemsTurnToFaceTheCamera) {
  LoadQuietRace(1, 1);
  GameObject* item = RoadManager::PlaceTemplate({"itemMoney"}, 21, 700);
  road().itemMoneyInstance = item;
  Frames(1);
  const Camera* camera = engine->FindComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  const Vector3 towards =
      glm::normalize(camera->transform().position() - item->transform().position());
  // Both vectors have length 1, so their dot product is the cosine of the angle between them;
  // within 1e-4 of 1 means less than a degree off.
  EXPECT_NEAR(glm::dot(item->transform().forward(), towards), 1, 1e-4);
  EXPECT_NEAR(item->transform().right().y, 0, 1e-4);  // no roll
}

TEST_F(ItemsTest, PickingItemsUp) {
  struct Case {
    const char* templ;
    float levelTime, money;
    int cristals;
    const char* log;
  };
  const Case cases[] = {
      {"itemTime", 10, 0, 0, "item time 10"},
      {"itemMoney", 0, 1, 0, "item money 10"},
      {"itemCristal", 0, 0, 1, "item cristal 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    FreshRun();
    LoadQuietRace(5, 2);
    // Waits out the countdown, so that the race has started before an item is put in the bike's
    // way.
    Seconds(3.1f);
    ASSERT_TRUE(Game::raceStart);
    const float time0 = Game::levelTime;
    // One unit ahead of the bike the two already overlap, so a single frame is enough for the
    // pick-up.
    GameObject* item = RoadManager::PlaceTemplate({c.templ}, X(bike()), Z(bike()) + 1);
    item->SetName(c.templ);
    const Ref<GameObject> ref = item;
    Frames(1);
    EXPECT_FALSE(ref);
    // The clock runs on during the frame in which the item is taken, about 0.017 s, so the gain
    // can't be compared exactly.
    EXPECT_NEAR(Game::levelTime - time0, c.levelTime, 0.05);
    EXPECT_EQ(Game::itemsMoneyGot, c.money);
    EXPECT_EQ(DataManager::cristal, c.cristals);
    EXPECT_TRUE(LogHas(c.log));
    EXPECT_FALSE(bike().fell);
  }
}

// ---------------------------------------------------------------- signs and the finish

class SignsTest : public ItemsTest {
 protected:
  // The list can also hold the finish line and references to objects already gone, so both are
  // filtered out. The order of the list is kept, which the tests use to tell the right sign from
  // the left.
  std::vector<GameObject*> Signs() {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& s : road().activeSigns)
      if (GameObject* o = s.Get(); o && o->name().find("speed") != std::string::npos)
        out.push_back(o);
    return out;
  }
  SignsTest() { plainRoad = true; }
};

TEST_F(SignsTest, APairStandsBesideTheRoadFromTheStart) {
  struct Case {
    int level;
    float leftYaw;
  };
  for (const Case c : {Case{1, 0}, Case{2, 180}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    FreshRun();
    LoadQuietRace(c.level, 1);
    const std::vector<GameObject*> signs = Signs();
    ASSERT_EQ(signs.size(), 2u);
    // The road is 56 wide: its usable edges are at +-25.5.
    EXPECT_EQ(signs[0]->transform().position().x, 29.5f);
    EXPECT_EQ(signs[1]->transform().position().x, -29.5f);
    EXPECT_EQ(signs[0]->transform().localEulerAngles(), Vector3(270, 0, 0));
    EXPECT_EQ(signs[1]->transform().localEulerAngles(), Vector3(270, c.leftYaw, 0));
    for (GameObject* s : signs) EXPECT_NEAR(s->transform().position().z, 700, 1e-3);
  }
}

TEST_F(SignsTest, PairsComeAtMultiplesOfTheRateOnlyWhenNoneIsAlive) {
  LoadQuietRace(46, 1);
  RoadManager& r = road();
  ASSERT_EQ(Signs().size(), 2u);
  std::vector<float> pairs;
  for (float m = 1; m <= 2000; m += 1) {
    // A pair is noticed by the list growing within one frame. Removals make it shorter and are not
    // counted.
    const size_t before = r.activeSigns.size();
    PlaceBikeAtMetres(m);
    Frames(1);
    if (r.activeSigns.size() > before) pairs.push_back(m);
  }
  ASSERT_FALSE(pairs.empty());
  for (float m : pairs) EXPECT_EQ(std::fmod(m, r.signSpawnRate), 0) << m;
  // The start pair goes once the bike is 100 units past it.
  EXPECT_EQ(pairs[0], r.signSpawnRate);
}

TEST_F(SignsTest, NoSignInATunnel) {
  LoadQuietRace(1, 1);
  RoadManager& r = road();
  // A tunnel around the spawn point: no pair.
  GameObject& tile = engine->CreateObject("tile");
  // The road finds a tunnel by child objects of these names in an active tile. From 650 to 750 it
  // covers the spawn point at 700, with the bike still at the start.
  GameObject& start = engine->CreateObject("tunnelStart", &tile.transform());
  GameObject& end = engine->CreateObject("tunnelEnd", &tile.transform());
  start.transform().SetPosition({0, 0, 650});
  end.transform().SetPosition({0, 0, 750});
  r.activeTiles.push_back(tile.ref());
  // The start pair has to go first, because no new pair comes while one is alive and the test
  // would then pass for the wrong reason.
  for (const Ref<GameObject>& s : r.activeSigns) Destroy(*s.Get());
  r.activeSigns.clear();
  Frames(1);
  EXPECT_TRUE(r.activeSigns.empty());
  r.CheckSpawnSpeedLimitSign();
  EXPECT_TRUE(r.activeSigns.empty());
  // A sign whose place a tunnel covers goes; the finish line does not.
  end.transform().SetPosition({0, 0, 690});
  r.CheckSpawnSpeedLimitSign();
  ASSERT_EQ(Signs().size(), 2u);
  end.transform().SetPosition({0, 0, 750});
  // With the bike at 0 m, a level of 195 m puts the finish right at the spawn point, so the line
  // is placed at once, inside the tunnel and with its frame hidden.
  LevelManager::levelDistance = 195;
  r.CheckSpawnFinish();
  ASSERT_TRUE(r.finishInstance);
  EXPECT_FALSE(r.finishInstance->transform().Find("frame")->gameObject().activeSelf());
  r.CheckDeleteSign();
  ASSERT_EQ(r.activeSigns.size(), 1u);
  EXPECT_EQ(r.activeSigns[0].Get(), r.finishInstance.Get());
}

TEST_F(SignsTest, TheFinishLineStandsAtTheLevelsDistanceAndStopsTheSigns) {
  LoadQuietRace(1, 1);
  RoadManager& r = road();
  // One metre short: 304 + 195 = 499, so the line must not stand yet, and it comes in the next
  // metre.
  Ride(1, 304);
  EXPECT_FALSE(r.finishInstance);
  PlaceBikeAtMetres(305);
  Frames(1);
  ASSERT_TRUE(r.finishInstance);
  const Vector3 at = r.finishInstance->transform().position();
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, -10);
  // 305 m are 1098 units, and 700 more make 1798, or about 499.4 m; placing at whole metres
  // explains the tolerance of 1.
  EXPECT_NEAR(at.z / 3.6f, 500, 1);  // about where the race is won
  ASSERT_NE(r.finishInstance->transform().Find("frame"), nullptr);
  EXPECT_TRUE(r.finishInstance->transform().Find("frame")->gameObject().activeSelf());
  // One finish line; no sign pair while it stands.
  Ride(306, 499);
  int finishes = 0;
  for (GameObject* root : engine->roots()) finishes += root->name() == "finish";
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(Signs().empty());
}

}  // namespace
}  // namespace motovia
