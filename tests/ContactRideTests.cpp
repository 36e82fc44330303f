// Contacts at speed on the real race scene: the same ride played at several frame times
// passes the same tunnels and collects the same items, and the bike's tunnel state agrees
// with the tunnel markers in every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/BikesManager.h"
#include "platform/app/Script.h"
#include "platform/app/ScriptPlayer.h"
#include "tests/RaceWorldFixture.h"

namespace motovia {
namespace {

constexpr float kTileLength = 120;
constexpr float kBikeHalfDepth = 1.1f, kMarkerHalfDepth = 1;  // the boxes along z
const float kItemsAt[] = {500, 1501, 2502.5f, 3700};

class ContactRideTest : public RaceWorldTest {
 protected:
  struct Ride {
    std::vector<long> tunnelsEntered;  // tiles, counted from the road's start
    float itemsMoneyGot = 0;
    int mismatches = 0;
    bool finished = false;
  };

  // The throttle held through level 10 on bike 2 in debug mode (through the cars at up to
  // 230 km/h), every tile of the road a tunnel one, with money items in the bike's path.
  Ride RideLevel10(float dt) {
    FreshRun();
    BikesManager::curBike = 2;
    LevelManager::level = 10;
    LevelManager::gameMode = 1;
    GameObject& holder = engine->CreateObject("Settings");
    settings = holder.AddComponent<Settings>();
    settings->debug = true;
    engine->KeepAcrossScenes(holder);
    LoadedScript loaded = LoadScript(MOTOVIA_TEST_DATA_DIR "/traffic/throttle.txt");
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    ScriptPlayer player(std::move(loaded.events));
    EXPECT_TRUE(engine->LoadSceneNow("race"));
    road().roadsLake = {{"road_lake_3"}};
    for (float z : kItemsAt)
      if (GameObject* item = RoadManager::PlaceTemplate({"itemMoney"}, 0, z))
        item->SetName("itemMoney");

    Ride ride;
    bool wasIn = false;
    while (Time::unscaledTime < 60) {
      player.ApplyDue(*engine, Time::unscaledTime + dt + 1e-6);
      engine->Step(dt);
      if (Game::raceFinish) break;
      const Bike& b = bike();
      const float z = Z(b);
      // The bike is inside from touching a start marker until it touches the end one.
      const float reach = kBikeHalfDepth + kMarkerHalfDepth;
      bool inside = false, onEdge = false;
      long tile = -1;
      for (GameObject* root : engine->roots()) {
        const Transform* start = root->transform().Find("tunnelStart");
        const Transform* end = root->transform().Find("tunnelEnd");
        // The first tile's tunnel is around the start line: the bike starts inside it
        // without ever touching its start marker.
        if (!start || !end || start->position().z < 0) continue;
        const float s = start->position().z - reach, e = end->position().z - reach;
        onEdge |= std::fabs(z - s) < 1e-3f || std::fabs(z - e) < 1e-3f;
        if (z > s && z <= e) {
          inside = true;
          tile = std::lround(root->transform().position().z / kTileLength);
        }
      }
      if (!onEdge && inside != b.inTunnel) ++ride.mismatches;
      if (b.inTunnel && !wasIn) ride.tunnelsEntered.push_back(tile);
      wasIn = b.inTunnel;
    }
    ride.itemsMoneyGot = Game::itemsMoneyGot;
    ride.finished = Game::raceFinish;
    return ride;
  }
};

TEST_F(ContactRideTest, TheSameRideAtAnyFrameTimeGivesTheSameContacts) {
  std::vector<long> everyTunnel;
  for (float dt : {0.01f, 0.0333f, 0.05f}) {
    SCOPED_TRACE("dt " + std::to_string(dt));
    const Ride ride = RideLevel10(dt);
    ASSERT_TRUE(ride.finished);
    EXPECT_EQ(ride.mismatches, 0);
    EXPECT_EQ(ride.itemsMoneyGot, std::size(kItemsAt));
    // Every tile has a tunnel, and the bike rides through each once, to the finish.
    ASSERT_GT(ride.tunnelsEntered.size(), 30u);
    for (size_t i = 1; i < ride.tunnelsEntered.size(); ++i)
      EXPECT_EQ(ride.tunnelsEntered[i], ride.tunnelsEntered[i - 1] + 1);
    // Up to the finish: the frame of the finish itself ends the ride at a different metre.
    if (everyTunnel.empty()) everyTunnel = ride.tunnelsEntered;
    const size_t n = std::min(everyTunnel.size(), ride.tunnelsEntered.size());
    EXPECT_GE(n + 1, everyTunnel.size());
    EXPECT_TRUE(
        std::equal(everyTunnel.begin(), everyTunnel.begin() + n, ride.tunnelsEntered.begin()));
  }
}

}  // namespace
}  // namespace motovia
