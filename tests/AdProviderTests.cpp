// Our advertising providers: the scripted outcomes event by event, and the house cards as
// objects on a canvas above the game's, their clocks on real time, taken down by their
// close button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/HouseAdProvider.h"
#include "platform/ads/ScriptedAdProvider.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

// Every event of one advertisement, in order, as "loaded", "failed: message", ...
struct EventLog {
  std::vector<std::string> lines;
  // The callbacks hold this log's address, so the log must stay where it is for as long as a
  // provider can still call them.
  AdEvents Events() {
    return {
        .onLoaded = [this] { lines.push_back("loaded"); },
        .onFailedToLoad = [this](const std::string& m) { lines.push_back("failed: " + m); },
        .onOpened = [this] { lines.push_back("opened"); },
        .onClosed = [this] { lines.push_back("closed"); },
        .onLeavingApplication = [this] { lines.push_back("left"); },
        .onFailedToShow = [this](const std::string& m) { lines.push_back("show failed: " + m); },
        .onEarnedReward = [this](double, const std::string&) { lines.push_back("earned"); },
    };
  }
};

using Lines = std::vector<std::string>;

// Plays the time as whole steps of a sixtieth of a second. The added 0.5 rounds to the nearest
// step, so 0.1 s gives 6 steps even if the product falls just under 6.
void Advance(AdProvider& ads, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) ads.Advance(1.0f / 60.0f);
}

TEST(ScriptedAds, EachOutcomeGivesTheEventsOfItsKind) {
  const std::string noInternet = std::string("failed: ") + ScriptedAdProvider::kNoInternetMessage;
  const std::string noFill = std::string("failed: ") + ScriptedAdProvider::kNoFillMessage;
  const std::string showFailed =
      std::string("show failed: ") + ScriptedAdProvider::kShowFailedMessage;
  struct Case {
    AdOutcome outcome;
    AdKind kind;
    Lines events;
  };
  // Fail differs from None and NoFill in where it goes wrong: its load succeeds and only the show
  // fails. A banner gets no event from Show in either of its rows.
  const Case cases[] = {
      {AdOutcome::Fill, AdKind::Rewarded, {"loaded", "opened", "earned", "closed"}},
      {AdOutcome::Fill, AdKind::Interstitial, {"loaded", "opened", "closed"}},
      {AdOutcome::Fill, AdKind::Banner, {"loaded"}},
      {AdOutcome::NoReward, AdKind::Rewarded, {"loaded", "opened", "closed"}},
      {AdOutcome::Fail, AdKind::Rewarded, {"loaded", showFailed}},
      {AdOutcome::None, AdKind::Rewarded, {noInternet, showFailed}},
      {AdOutcome::None, AdKind::Banner, {noInternet}},
      {AdOutcome::NoFill, AdKind::Interstitial, {noFill, showFailed}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message: the tens are the outcome and the units the kind, as
    // numbered in their enums.
    SCOPED_TRACE(static_cast<int>(c.outcome) * 10 + static_cast<int>(c.kind));
    ScriptedAdProvider ads(c.outcome);
    EventLog log;
    const AdHandle ad = ads.Create(c.kind, "unit", log.Events());
    ads.Load(ad);
    EXPECT_TRUE(log.lines.empty()) << "nothing comes from inside a call";
    Advance(ads, ScriptedAdProvider::kLoadSeconds - 0.1);
    EXPECT_TRUE(log.lines.empty()) << "loading takes its time";
    Advance(ads, 0.1);
    const bool loaded = c.outcome != AdOutcome::None && c.outcome != AdOutcome::NoFill;
    EXPECT_EQ(ads.IsLoaded(ad), loaded);
    // Show is called even when the load failed, since the None and NoFill rows expect a failed
    // show after the failed load.
    ads.Show(ad);
    Advance(ads, ScriptedAdProvider::kShowSeconds);
    EXPECT_EQ(log.lines, c.events);
    EXPECT_FALSE(ads.IsLoaded(ad) && c.kind != AdKind::Banner) << "a shown one is used up";
  }
}

TEST(ScriptedAds, ANewLoadReplacesTheOneUnderWayAndADestroyedAdSaysNothingMore) {
  ScriptedAdProvider ads(AdOutcome::Fill);
  EventLog log;
  const AdHandle ad = ads.Create(AdKind::Interstitial, "unit", log.Events());
  ads.Load(ad);
  Advance(ads, 0.3);
  // The second load starts the wait again: after the next 0.3 s the first is 0.6 s old and the
  // second only 0.3 s, so silence means the first was dropped. The last 0.2 s brings the second to
  // 0.5 s, so the test relies on kLoadSeconds lying between 0.3 and 0.5.
  ads.Load(ad);
  Advance(ads, 0.3);
  EXPECT_TRUE(log.lines.empty()) << "the first load's answer was dropped";
  Advance(ads, 0.2);
  EXPECT_EQ(log.lines, Lines{"loaded"});

  EventLog gone;
  const AdHandle other = ads.Create(AdKind::Rewarded, "unit", gone.Events());
  ads.Load(other);
  ads.Destroy(other);
  // Showing a destroyed advertisement must not even report a failed show.
  ads.Show(other);
  Advance(ads, 2);
  EXPECT_TRUE(gone.lines.empty());
  EXPECT_FALSE(ads.IsLoaded(other));
}

// The house cards in a real engine, with the runner's order: a frame, then Advance.
class HouseAdsTest : public EngineTest {
 protected:
  HouseAdsTest() {
    afterFrame = [this](float dt) { ads.Advance(dt); };
  }
  // Waits out the load through the fixture's frames, which advance the provider. The check is an
  // EXPECT because an ASSERT cannot be used in a function that returns a value.
  AdHandle Loaded(AdKind kind) {
    const AdHandle ad = ads.Create(kind, "unit", log.Events());
    ads.Load(ad);
    Seconds(HouseAdProvider::kLoadSeconds);
    EXPECT_TRUE(kind == AdKind::Banner || ads.IsLoaded(ad));
    return ad;
  }
  // Gives "(none)" when no countdown is on screen, so a comparison fails with readable text
  // instead of following a null pointer.
  std::string Countdown() const {
    GameObject* o = engine->FindObject("txtAdCountdown");
    return o ? o->GetComponent<Label>()->text : "(none)";
  }

  HouseAdProvider ads;
  EventLog log;
};

TEST_F(HouseAdsTest, TheRewardedCardCountsDownOnTheRealClockAndPaysOnceAtZero) {
  const AdHandle ad = Loaded(AdKind::Rewarded);
  EXPECT_EQ(log.lines, Lines{"loaded"});
  Time::timeScale = 0;  // the game stops its clock while a card is up
  ads.Show(ad);
  Frames(1);
  EXPECT_EQ(log.lines, (Lines{"loaded", "opened"}));
  GameObject* card = engine->FindObject("adRewarded");
  ASSERT_TRUE(card);
  // The card lies over everything and takes the pointer anywhere on the screen.
  GameObject* hit = engine->service<UiSystem>().TopmostAt({640, 100});
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->transform().IsChildOf(card->transform()));
  EXPECT_EQ(Countdown(), "REWARD IN 5");
  Seconds(1);
  EXPECT_EQ(Countdown(), "REWARD IN 4");
  // About 4.9 of the 5 seconds have now gone. The label still reads 1 because the seconds left are
  // rounded up, and the two logged events show that nothing is paid before zero.
  Seconds(3.9);
  EXPECT_EQ(Countdown(), "REWARD IN 1");
  EXPECT_EQ(log.lines.size(), 2u);
  Seconds(0.2);
  EXPECT_EQ(Countdown(), "REWARD EARNED");
  // Time past zero, in which a reward paid on every frame would show up as further "earned" lines.
  Seconds(2);
  EXPECT_EQ(log.lines, (Lines{"loaded", "opened", "earned"})) << "earned once";
  Tap("btAdClose");
  EXPECT_EQ(log.lines, (Lines{"loaded", "opened", "earned", "closed"}));
  Frames(1);
  EXPECT_FALSE(engine->FindObject("adRewarded"));
  EXPECT_FALSE(ads.IsLoaded(ad));
}

TEST_F(HouseAdsTest, ClosingTheRewardedCardEarlyEarnsNothing) {
  const AdHandle ad = Loaded(AdKind::Rewarded);
  ads.Show(ad);
  Seconds(2);
  Tap("btAdClose");
  // With the 2 s before the tap this makes 7 s, past the end of the 5 s countdown, so a reward
  // still running after the close would be caught.
  Seconds(5);
  EXPECT_EQ(log.lines, (Lines{"loaded", "opened", "closed"}));
  EXPECT_FALSE(engine->FindObject("adRewarded"));
}

TEST_F(HouseAdsTest, TheInterstitialsCloseButtonComesAfterThreeSeconds) {
  const AdHandle ad = Loaded(AdKind::Interstitial);
  ads.Show(ad);
  ads.Show(ad);  // a second show in the same frame finds the screen taken
  Frames(1);
  ASSERT_TRUE(engine->FindObject("adInterstitial"));
  EXPECT_FALSE(engine->FindObject("btAdClose"));
  // Together with the frame before, this stops just short of 3 s; the next 0.2 s passes it and the
  // button can be tapped.
  Seconds(2.9);
  EXPECT_FALSE(engine->FindObject("btAdClose"));
  Seconds(0.2);
  Tap("btAdClose");
  Frames(1);
  EXPECT_FALSE(engine->FindObject("adInterstitial"));
  // The refused second show reports its failure between the first one's "opened" and "closed",
  // leaving the card on screen undisturbed.
  EXPECT_EQ(log.lines, (Lines{"loaded", "opened", "show failed: another advertisement is on screen",
                              "closed"}));
}

// A banner needs no Show: its strip is there once loaded. It logs neither "opened" nor, when
// destroyed, "closed".
TEST_F(HouseAdsTest, TheBannerIsAStripAtTheBottomWhileItLivesAndStaysAcrossScenes) {
  const AdHandle ad = Loaded(AdKind::Banner);
  GameObject* strip = engine->FindObject("imgAdBanner");
  ASSERT_TRUE(strip);
  const ScreenRect area = *engine->service<UiSystem>().ScreenRectOf(*strip);
  // Screen y grows upwards, so a lower edge at 0 is the bottom of the screen.
  EXPECT_FLOAT_EQ(area.min.y, 0);
  EXPECT_FLOAT_EQ(area.center().x, 640);
  ASSERT_TRUE(engine->LoadSceneNow("small"));
  EXPECT_TRUE(engine->FindObject("imgAdBanner"));
  ads.Destroy(ad);
  Frames(1);
  EXPECT_FALSE(engine->FindObject("adBanner"));
  EXPECT_EQ(log.lines, Lines{"loaded"});
}

}  // namespace
}  // namespace motovia
