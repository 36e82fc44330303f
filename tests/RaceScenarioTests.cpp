// Whole races on the real race scene, headless, through the engine's frame loop: the
// first-ride steering choice, the countdown, the distance, the clock, the end of a race
// and its continues, and the touch controls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Scripts/Bike.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiSystem.h"
#include "tests/FakeAdProvider.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

// The two colours the time mode's clock label switches between: white normally, red once its
// warning has begun.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};

// Race state lives partly in statics (Game's figures, DataManager::cristal), partly in the scene's
// objects and settings. Tests therefore set the cristals before StartRace, write bike fields
// directly, and then run frames, since the race notices a position or a fall only when a frame
// runs. Tests that loop over several races call FreshRun before each one.
class RaceTest : public SceneTest {
 protected:
  // Every race here is a new player's first ride, with the steering question.
  void LoadRace(int level, int mode, bool debug = false) {
    // The qualification is needed because this three-argument function hides the base one of the
    // same name; an unqualified call with four arguments would not compile.
    SceneTest::LoadRace(level, mode, debug, /*firstRide=*/true);
  }

  // The recorded failure does not stop the test, so execution goes on with the placeholder object.
  // Only active objects are found, so a name that should be gone is checked with
  // engine->FindObject instead, which gives null without a failure.
  GameObject& Find(const std::string& name) {
    GameObject* found = engine->FindObject(name);
    if (!found) ADD_FAILURE() << "no active object " << name;
    return found ? *found : engine->CreateObject("missing " + name);
  }

  // These look the object up again on each call, so they follow the current scene after a case
  // loop has loaded a new race.
  Game& game() { return *Find("Game").GetComponent<Game>(); }
  Bike& bike() { return *Find("bike").GetComponent<Bike>(); }
  // Gives null instead of recording a failure, which lets a test assert on the label itself before
  // reading it.
  Label* Text(const std::string& name) {
    GameObject* found = engine->FindObject(name);
    return found ? found->GetComponent<Label>() : nullptr;
  }

  // Puts the bike where the race reads exactly `metres`, as 32-bit floats divide.
  void PlaceBikeAt(float metres) {
    const float z = ZAtMetres(metres);
    // The distance tests sit right on ties and finish lines, where a neighbouring float would
    // change the result. 500 m, for example, needs a z near 1800 whose division by 3.6f gives 500
    // exactly. A failed ASSERT leaves only this helper: the bike stays where it was and the
    // calling test runs on.
    ASSERT_EQ(z / 3.6f, metres);
    bike().transform().SetPosition({0, 0, z});
  }

  // The race's clock has run down: the last frame of time mode's 60 s and its end.
  void RunClockOut() {
    while (Game::levelTime > 0 && !Game::raceFinish) Frames(1);
  }
};

TEST_F(RaceTest, FirstRideOffersTheSteeringChoiceAndWaitsForIt) {
  LoadRace(1, 1);
  GameObject& popup = Find("popupConfigControls");
  ASSERT_NE(popup.transform().Find("content"), nullptr);
  // The popup object itself is active, or Find would have failed; only its content child waits
  // before it appears.
  EXPECT_FALSE(popup.transform().Find("content")->gameObject().activeSelf());
  ASSERT_NE(Text("txtAnimated"), nullptr);
  EXPECT_EQ(Text("txtAnimated")->text, "FASE 1");

  // More than three times the countdown, so a countdown running behind the open question would
  // have started the race by now.
  Seconds(10);
  EXPECT_FALSE(Game::raceStart);
  EXPECT_TRUE(popup.transform().Find("content")->gameObject().activeSelf());
  ASSERT_NE(Text("txtAnimated"), nullptr);
  EXPECT_EQ(Text("txtAnimated")->text, "FASE 1");

  Tap("btButtons");
  EXPECT_EQ(engine->FindObject("popupConfigControls"), nullptr);
  EXPECT_EQ(settings->controls, 1);
  // Still waiting at 2.9 s and started at 3.1 s: this brackets a countdown of three seconds,
  // measured from the choice and not from the loading of the scene.
  Seconds(2.9f);
  EXPECT_FALSE(Game::raceStart);
  EXPECT_EQ(Text("txtAnimated")->text, "FASE 1");
  Seconds(0.2f);
  EXPECT_TRUE(Game::raceStart);
  ASSERT_NE(Text("txtAnimated"), nullptr);
  EXPECT_EQ(Text("txtAnimated")->text, "COMEÇOU!");
  // The start text grows from the level label's size to four times, then goes.
  Seconds(1);
  EXPECT_EQ(engine->FindObject("txtAnimated"), nullptr);
}

TEST_F(RaceTest, TheSteeringChoiceSetsTheControlsAndTheSteeringButtons) {
  struct Case {
    const char* button;
    int controls;
  };
  for (const Case c : {Case{"btAccelerometer", 0}, Case{"btButtons", 1}}) {
    SCOPED_TRACE(c.button);
    FreshRun();
    // Set after FreshRun and before loading, so the popup finds the sensor from its first frame.
    // Without it the tilt choice ignores the tap, as the next test checks.
    engine->service<InputState>().SetHasAccelerometer(true);  // a phone
    LoadRace(1, 1);
    // The question's content is inactive right after loading, so its buttons need this moment
    // before they can be tapped.
    Seconds(0.6f);
    Tap(c.button);
    EXPECT_EQ(settings->controls, c.controls);
    EXPECT_EQ(game().btLeft->activeSelf(), c.controls == 1);
    EXPECT_EQ(game().btRight->activeSelf(), c.controls == 1);
  }
}

// A desktop without an accelerometer: the tilt choice is greyed out and does nothing, and
// with tilting chosen before (a save from a phone) the keys still steer.
TEST_F(RaceTest, WithoutAnAccelerometerTiltIsGreyedAndTheKeysSteerAnyway) {
  LoadRace(1, 1);
  Seconds(0.6f);
  const int before = settings->controls;
  Tap("btAccelerometer");
  EXPECT_EQ(settings->controls, before);
  ASSERT_NE(engine->FindObject("btAccelerometer"), nullptr) << "the question stays open";
  EXPECT_FALSE(Find("btAccelerometer").GetComponent<Button>()->interactable);
  Tap("btButtons");
  // Written after the tap, because the tap itself stores 1. The tap is still needed: it closes the
  // question and lets the countdown run.
  settings->controls = 0;
  Seconds(3.1f);
  ASSERT_TRUE(Game::raceStart);
  Bike& bike = *Find("bike").GetComponent<Bike>();
  engine->service<InputState>().SetKey(Key::W, true);
  engine->service<InputState>().SetKey(Key::A, true);
  Seconds(1.5f);
  // Left is negative in both checks, the steering value and the sideways position.
  EXPECT_LT(bike.turning, -1) << "steering left";
  EXPECT_LT(bike.transform().position().x, -1);
}

// The touch buttons hide while the keys drive and come back at the first touch on the race
// view; the touch that brings them back presses nothing.
TEST_F(RaceTest, TouchButtonsHideWhileTheKeysDriveAndReturnAtATouch) {
  StartRace(1, 1);
  // Hiding switches off the Image and leaves the object active, so Find still succeeds while the
  // button is invisible.
  auto shown = [&] { return Find("btAccelerate").GetComponent<Image>()->enabled; };
  const Vector2 gas = CentreOf("btAccelerate");
  EXPECT_TRUE(shown());
  engine->service<InputState>().SetKey(Key::W, true);
  Frames(2);
  EXPECT_FALSE(shown());
  engine->service<InputState>().SetKey(Key::W, false);
  Frames(1);
  Bike& bike = *Find("bike").GetComponent<Bike>();
  // Sent as a raw event at the centre taken earlier, so that the frame in which the touch arrives
  // can be checked on its own.
  engine->service<InputState>().PushPointer({1, PointerAction::Down, gas});
  Frames(1);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(bike.accelerating) << "the touch only showed the buttons";
  // The first touch has to end before Press, so that the button gets a fresh touch rather than the
  // one that was spent on showing it.
  engine->service<InputState>().PushPointer({1, PointerAction::Up, gas});
  Frames(1);
  Press("btAccelerate");
  EXPECT_TRUE(bike.accelerating);
}

TEST_F(RaceTest, DebugModeCountsDownOneSecond) {
  LoadRace(1, 1, /*debug=*/true);
  Seconds(0.6f);
  Tap("btButtons");
  // Not started at 0.9 s and started at 1.1 s, against the three seconds of a normal race.
  Seconds(0.9f);
  EXPECT_FALSE(Game::raceStart);
  Seconds(0.2f);
  EXPECT_TRUE(Game::raceStart);
}

TEST_F(RaceTest, DistanceIsWholeMetresRoundedHalfToEven) {
  StartRace(1, 3);  // travel mode's 5000 m leave room to ride
  struct Case {
    float quotient;
    float metres;
  };
  // Ties go to the even neighbour: 500.5 gives 500 while 501.5 gives 502. Rounding halves up would
  // give 501 for the first and 1 for 0.5. The last case, 250.25, is no tie and simply goes to the
  // nearest metre.
  for (const Case c : {Case{500.5f, 500}, Case{501.5f, 502}, Case{499.5f, 500}, Case{0.5f, 0},
                       Case{250.25f, 250}}) {
    PlaceBikeAt(c.quotient);
    Frames(1);
    EXPECT_EQ(Game::distance, c.metres) << c.quotient;
  }
  PlaceBikeAt(1234.4f);
  Seconds(0.2f);
  EXPECT_EQ(Text("txtDistance")->text, "1234/5000 m");
}

TEST_F(RaceTest, ReachingTheLevelsLengthWinsTheRace) {
  ScratchDataDir data;
  StartRace(1, 1);
  // One metre short of level 1's 500 m must not win, so this and the next placement enclose the
  // finish line.
  PlaceBikeAt(499);
  Seconds(0.2f);
  EXPECT_FALSE(Game::raceFinish);
  EXPECT_EQ(Text("txtDistance")->text, "499/500 m");

  PlaceBikeAt(500);
  Frames(1);
  EXPECT_TRUE(Game::raceFinish);
  EXPECT_EQ(Game::raceFinishes, 1);
  EXPECT_EQ(Game::falls, 0);
  EXPECT_TRUE(PopupShown("popup LevelFinished"));
  EXPECT_TRUE(LogHas("Game Saved."));
  // Easy mode level 1: 500 m plus 100 level points; a first win pays the whole finish part.
  EXPECT_EQ(Game::levelPoints, 100);
  EXPECT_EQ(Game::totalPoints, 600);
  // 25 for 500 m is 0.05 a metre, the same rate that gives 10 for the 200 m of the continued race
  // further down. With the finish part of 10 the total is 35.
  EXPECT_EQ(Game::distanceBonus, 25);
  EXPECT_EQ(Game::finishBonus, 10);
  EXPECT_EQ(Game::totalBonus, 35);

  // Nothing ends the race a second time.
  bike().fell = true;
  // Long enough for a lost or offer popup to show, since those appear within a second of a race's
  // end.
  Seconds(2);
  EXPECT_FALSE(PopupShown("popup Lose"));
  EXPECT_FALSE(PopupShown("popup small"));
  EXPECT_EQ(Game::falls, 0);
}

TEST_F(RaceTest, AFinishAndAFallInTheSameFrameIsAWinOnly) {
  // Enough to pay for a continue, so a fall that was wrongly counted would show up as an offer.
  DataManager::cristal = 5;
  StartRace(1, 1);
  PlaceBikeAt(500);
  // Both conditions are set before a single frame runs, so the race meets them together and the
  // finish has to take precedence.
  bike().fell = true;
  Frames(1);
  Seconds(2);
  EXPECT_EQ(Game::raceFinishes, 1);
  EXPECT_EQ(Game::falls, 0);
  EXPECT_TRUE(PopupShown("popup LevelFinished"));
  EXPECT_FALSE(PopupShown("popup small Fell"));
  EXPECT_FALSE(PopupShown("popup Lose"));
}

TEST_F(RaceTest, EasyModeHasNoClockAndCannotRunOutOfTime) {
  StartRace(1, 1);
  EXPECT_EQ(game().txtTime.Get(), nullptr);
  EXPECT_EQ(engine->FindObject("txtTime"), nullptr);
  // Ten seconds more than the 60 in Game::levelTime, so a clock that ran unseen would have ended
  // the race.
  Seconds(70);
  EXPECT_FALSE(Game::raceFinish);
  EXPECT_EQ(Game::levelTime, 60);
}

TEST_F(RaceTest, TimeModeClockCountsDownTurnsRedAndEndsTheRace) {
  StartRace(1, 2);
  Label* clock = Text("txtTime");
  ASSERT_NE(clock, nullptr);
  Seconds(0.5f);
  // Only minutes and seconds are compared; the last digits depend on the exact frame times.
  EXPECT_EQ(clock->text.substr(0, 6), "00:59:");
  EXPECT_EQ(clock->color, kWhite);

  while (Game::levelTime > 11) {
    // Checked on each frame down to 11 s, so the warning cannot come early. The ASSERT ends the
    // test at the first wrong frame instead of repeating the failure for the rest of the
    // countdown.
    ASSERT_EQ(clock->color, kWhite) << Game::levelTime;
    Frames(1);
  }
  Seconds(1);  // the next one-second tick
  EXPECT_EQ(clock->color, kRed);
  EXPECT_TRUE(LogHas("sound clock"));

  RunClockOut();
  EXPECT_TRUE(Game::raceFinish);
  EXPECT_TRUE(game().timesUp);
  // Exactly zero, although the last frame's step need not land on it; a negative rest would also
  // spoil the text, which is checked again three seconds later.
  EXPECT_EQ(Game::levelTime, 0);
  EXPECT_EQ(clock->text, "00:00:00");
  // A race lost by time scores its figures but neither level points nor the finish part.
  EXPECT_EQ(Game::levelPoints, 0);
  EXPECT_EQ(Game::finishBonus, 0);
  EXPECT_FALSE(PopupShown("popup Lose"));
  // Nothing at 0.85 s and the popup at 0.95 s: the lost popup follows the end of the race by about
  // 0.9 s.
  Seconds(0.85f);
  EXPECT_FALSE(PopupShown("popup Lose"));
  Seconds(0.1f);
  EXPECT_TRUE(PopupShown("popup Lose"));
  EXPECT_FALSE(PopupShown("popup small TimesUp"));
  Seconds(3);
  EXPECT_EQ(clock->text, "00:00:00");
}

TEST_F(RaceTest, TheEndOfARaceOffersAContinueOnlyWhenThePlayerCanPay) {
  struct Case {
    const char* name;
    int mode;
    int cristals;
    bool byFall;
    const char* offer;
  };
  // Both ways of losing are crossed with one cristal, the first continue's price, and none.
  // Time-up needs mode 2, because easy mode has no running clock.
  for (const Case c : {Case{"time-up, 1 cristal", 2, 1, false, "popup small TimesUp"},
                       Case{"time-up, no cristal", 2, 0, false, "popup Lose"},
                       Case{"fall, 1 cristal", 1, 1, true, "popup small Fell"},
                       Case{"fall, no cristal", 1, 0, true, "popup Lose"}}) {
    SCOPED_TRACE(c.name);
    FreshRun();
    DataManager::cristal = c.cristals;
    StartRace(1, c.mode);
    if (c.byFall)
      bike().fell = true;
    else
      RunClockOut();
    // A fall is only a flag on the bike until a frame lets the race notice it. RunClockOut has
    // already run the frame that ends its race.
    Frames(1);
    ASSERT_TRUE(Game::raceFinish);
    EXPECT_EQ(Game::falls, c.byFall ? 1 : 0);
    Seconds(1);
    EXPECT_TRUE(PopupShown(c.offer));
    // The offer alone costs nothing; the cristals are taken in Continue().
    EXPECT_EQ(DataManager::cristal, c.cristals);
  }
}

TEST_F(RaceTest, AContinueAfterTimeUpAddsThirtySecondsAndRestartsTheClock) {
  DataManager::cristal = 3;
  StartRace(1, 2);
  RunClockOut();
  Seconds(1);
  ASSERT_TRUE(PopupShown("popup small TimesUp"));

  game().Continue();
  EXPECT_FALSE(Game::raceFinish);
  EXPECT_FALSE(game().timesUp);
  // The clock stood at 0, so the thirty seconds are all there is.
  EXPECT_EQ(Game::levelTime, 30);
  EXPECT_EQ(DataManager::cristal, 2);
  EXPECT_EQ(Game::continuesLeft, 0);
  // The price has risen from 1 to 2 although no continue is left to buy with it.
  EXPECT_EQ(Game::cristalsRequired, 2);
  EXPECT_TRUE(LogHas("popup txt time 30"));
  Seconds(1.5f);
  // About 28.5 s remain if the clock runs again; a clock that stayed stopped would still read 30.
  EXPECT_LT(Game::levelTime, 29);
  // Thirty seconds are well above the warning: the clock turns white at the next tick.
  EXPECT_EQ(Text("txtTime")->color, kWhite);

  // The only continue of time mode is used: the next end goes straight to the lost popup.
  RunClockOut();
  Seconds(1);
  // Two cristals would cover the price of 2, so it is the used-up continue, not a lack of
  // cristals, that leads to the lost popup.
  EXPECT_EQ(DataManager::cristal, 2);
  EXPECT_TRUE(PopupShown("popup Lose"));
}

TEST_F(RaceTest, TravelModeAllowsTwoContinuesAtRisingPrices) {
  DataManager::cristal = 10;
  StartRace(1, 3);
  EXPECT_EQ(Game::continuesLeft, 2);
  for (int price : {1, 2}) {
    SCOPED_TRACE(price);
    bike().fell = true;
    Seconds(1);
    ASSERT_TRUE(Game::raceFinish);
    EXPECT_EQ(Game::cristalsRequired, price);
    const int before = DataManager::cristal;
    game().Continue();
    // Cleared before the next frame, otherwise the race would see the same fall again and end at
    // once.
    bike().fell = false;  // what getting up does to the bike
    EXPECT_EQ(DataManager::cristal, before - price);
    Frames(1);
    EXPECT_FALSE(Game::raceFinish);
  }
  // 10 less the prices 1 and 2. The third fall below is thus lost with cristals in hand, because
  // both continues are spent.
  EXPECT_EQ(DataManager::cristal, 7);
  EXPECT_FALSE(PopupShown("popup Lose"));
  bike().fell = true;
  Seconds(1);
  EXPECT_TRUE(PopupShown("popup Lose"));
}

TEST_F(RaceTest, AContinueInEasyModeAddsNoTime) {
  DataManager::cristal = 1;
  StartRace(1, 1);
  bike().fell = true;
  Seconds(1);
  // The fell flag stays set here; no frame runs after this call, so the checks see the state that
  // Continue() itself leaves.
  game().Continue();
  EXPECT_EQ(Game::levelTime, 60);
  EXPECT_FALSE(game().timerIsRunning);
  EXPECT_FALSE(LogHas("popup txt time"));
  EXPECT_EQ(DataManager::cristal, 0);
}

TEST_F(RaceTest, AContinuedRaceIsCreditedAtEachEnd) {
  ScratchDataDir data;
  DataManager::cristal = 1;
  StartRace(1, 1);
  PlaceBikeAt(200);
  bike().fell = true;
  Frames(1);
  // The 200 m alone: a race ended by a fall gets no level points.
  EXPECT_EQ(Game::totalPoints, 200);
  EXPECT_EQ(Game::totalBonus, 10);
  Seconds(1);
  game().Continue();
  bike().fell = false;
  Seconds(0.2f);  // the level points come back with the race's next refresh
  PlaceBikeAt(500);
  Frames(1);
  // The win sums the whole race: 500 m and level 1's 100 points.
  EXPECT_EQ(Game::totalPoints, 600);
  EXPECT_EQ(Game::totalBonus, 35);
  EXPECT_EQ(Game::falls, 1);
  EXPECT_EQ(Game::raceFinishes, 1);
  int saves = 0;
  // Each matching line adds true, that is 1. Two saves are expected, one at the fall and one at
  // the win.
  for (const std::string& line : engine->logLines()) saves += line.starts_with("Game Saved.");
  EXPECT_EQ(saves, 2);
}

TEST_F(RaceTest, CancellingTheOfferLosesTheRace) {
  DataManager::cristal = 1;
  StartRace(1, 1);
  bike().fell = true;
  Seconds(1);
  ASSERT_TRUE(PopupShown("popup small Fell"));
  game().CancelContinue();
  EXPECT_TRUE(Game::raceFinish);
  EXPECT_TRUE(PopupShown("popup Lose"));
  EXPECT_EQ(DataManager::cristal, 1);
  // Cancelling uses up neither the cristal nor the continue; the race is lost by choice.
  EXPECT_EQ(Game::continuesLeft, 1);
}

TEST_F(RaceTest, BalanceBarShowsOnlyWhileTheReserveIsShort) {
  LoadRace(1, 1);
  GameObject& balance = Find("balance");
  // The race only reads the reserve; held still, the bike cannot refill it on its own.
  bike().SetEnabled(false);
  bike().balanceMax = 100;
  bike().balance = 25;
  Frames(1);
  // The bar is hidden by moving it to y 999, not by deactivating it, so the reference found at the
  // start stays usable throughout.
  EXPECT_EQ(balance.transform().localPosition().y, 999) << "hidden before the start";

  Seconds(0.6f);
  Tap("btButtons");
  Seconds(3.1f);
  EXPECT_EQ(balance.transform().localPosition(), Vector3(0, 0, 0));
  const Vector2 bg = Find("barBg").GetComponent<Rect>()->size();
  const Vector2 bar = Find("bar").GetComponent<Rect>()->size();
  // A reserve of 25 out of 100 fills a quarter of the background's width at its full height.
  EXPECT_FLOAT_EQ(bar.x, bg.x * 0.25f);
  EXPECT_FLOAT_EQ(bar.y, bg.y);

  bike().balance = 100;
  Frames(1);
  EXPECT_EQ(balance.transform().localPosition().y, 999) << "hidden with a full reserve";

  // A reserve of 10 would show the bar in a running race, so only the end of the race can be what
  // hides it.
  bike().balance = 10;
  bike().fell = true;
  Frames(2);  // the bar is drawn before the race notices the fall in a frame
  EXPECT_EQ(balance.transform().localPosition().y, 999) << "hidden once the race has ended";
}

TEST_F(RaceTest, TouchButtonsOtherThanTheThrottleWaitForTheStart) {
  LoadRace(1, 1);
  Seconds(0.6f);
  Tap("btButtons");
  Press("btBrake");
  EXPECT_FALSE(bike().braking);
  // Released before the start, so that no held brake carries over into the checks that follow.
  Release("btBrake");
  Seconds(3.1f);
  ASSERT_TRUE(Game::raceStart);

  struct Case {
    const char* button;
    // A pointer to member lets one loop body read a different flag of the bike for each button.
    bool Bike::*flag;
  };
  for (const Case c : {Case{"btBrake", &Bike::braking}, Case{"btLeft", &Bike::turnLeft},
                       Case{"btRight", &Bike::turnRight}}) {
    SCOPED_TRACE(c.button);
    Press(c.button);
    EXPECT_TRUE(bike().*c.flag);
    Release(c.button);
    EXPECT_FALSE(bike().*c.flag);
    // Sliding the finger off a held button lets go of it.
    Press(c.button, 3);
    EXPECT_TRUE(bike().*c.flag);
    // The move carries the same pointer id as the press, 3, and goes to a point near the screen's
    // corner, off the button. The Up event afterwards ends that touch, leaving the id free for the
    // next case.
    engine->service<InputState>().PushPointer({3, PointerAction::Move, {2, 2}});
    Frames(1);
    EXPECT_FALSE(bike().*c.flag);
    engine->service<InputState>().PushPointer({3, PointerAction::Up, {2, 2}});
    Frames(1);
  }
}

TEST_F(RaceTest, GearButtonsShowWithTheManualGearbox) {
  struct Case {
    int controls;
    bool manual;
  };
  // All four combinations, to show that the steering buttons follow only the controls and the gear
  // buttons only the gearbox.
  for (const Case c : {Case{1, false}, Case{1, true}, Case{0, false}, Case{0, true}}) {
    SCOPED_TRACE(testing::Message() << "controls " << c.controls << " manual " << c.manual);
    FreshRun();
    LoadRace(1, 1);
    settings->controls = c.controls;
    settings->manualTransmission = c.manual;
    // The settings change after the scene has loaded, so the buttons are set again by hand to take
    // them in.
    game().SetRaceButtons();
    EXPECT_EQ(game().btLeft->activeSelf(), c.controls != 0);
    EXPECT_EQ(game().btRight->activeSelf(), c.controls != 0);
    EXPECT_EQ(game().btGearUp->activeSelf(), c.manual);
    EXPECT_EQ(game().btGearDown->activeSelf(), c.manual);
  }
}

TEST_F(RaceTest, TheLastLevelsResultHasNoNextLevel) {
  StartRace(70, 1);
  // Read after StartRace, so it is the length of level 70 and not that of a race before it.
  PlaceBikeAt(LevelManager::levelDistance);
  Frames(1);
  ASSERT_TRUE(PopupShown("popup LevelFinished"));
  Seconds(0.6f);
  // These two buttons prove that the popup's buttons are out, which gives the absence of btNext
  // its meaning.
  EXPECT_TRUE(engine->FindObject("btRestart"));
  EXPECT_TRUE(engine->FindObject("btLevels"));
  EXPECT_EQ(engine->FindObject("btNext"), nullptr);
}

TEST_F(RaceTest, TheResultPopupTakesTheRaceButtonsAwayAndShowsItsFigures) {
  struct Case {
    const char* name;
    float items;
    float topSpeed;
    int levelPoints;
    const char* leftKey;
    const char* speedLine;
    const char* levelLine;
  };
  // The speeds are ties that go to the even number, 120.5 to 120 and 121.5 to 122. One level point
  // is written "pt" and two "pts".
  for (const Case c : {Case{"no items", 0, 120.5f, 1, "txtFinishStatsNoItem", "120 km/h", "1 pt"},
                       Case{"items", 2.5f, 121.5f, 2, "txtFinishStats", "122 km/h", "2 pts"}}) {
    SCOPED_TRACE(c.name);
    FreshRun();
    StartRace(1, 1);
    GameObject& holder = Find("PopupManager");
    PopupManager& popups = *holder.GetComponent<PopupManager>();
    // The figures are written straight into Game and need not add up; the popup prints what it
    // finds there.
    Game::distance = 321;
    Game::levelPoints = c.levelPoints;
    Game::closeOvertakesPoints = 0;
    Game::wheelingPoints = 1.5f;
    Game::topSpeed = c.topSpeed;
    Game::itemsMoneyGot = c.items;
    Game::totalPoints = 446;
    Game::distanceBonus = 16;
    Game::itemBonus = 25;
    Game::totalBonus = 12.5f;
    popups.CreatePopup("LevelFinished");
    Frames(1);
    EXPECT_EQ(engine->FindObject("btAccelerate"), nullptr);
    EXPECT_EQ(engine->FindObject("btLeft"), nullptr);
    Seconds(0.5f);
    // 2.5 is printed as 2. Without items the line drops out of both number columns, and the left
    // column takes the text key without an item line, so that the three columns stay level.
    const std::string items = c.items > 0 ? "2\n" : "";
    EXPECT_EQ(popups.txtCenter->text, std::string("321 m\n") + c.levelLine + "\n0 pt\n1.5 pts\n" +
                                          c.speedLine + "\n" + items + "446 pts\n");
    EXPECT_EQ(popups.txtRight->text, std::string("$ 16\n$ 0\n$ 0\n$ 0\n$ 0\n") +
                                         (c.items > 0 ? "$ 25\n" : "") + "$ 12.5\n");
    Translate* left = popups.txtLeft->gameObject().GetComponent<Translate>();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->id, c.leftKey);
    EXPECT_EQ(popups.txtLeft->text, Translate::GetTranslation(c.leftKey));
  }
}

TEST_F(RaceTest, APaidRewardRaisesTheResultOnceAndTakesTheButtonAway) {
  StartRace(1, 1);
  PlaceBikeAt(500);
  Frames(1);
  Seconds(0.6f);
  ASSERT_TRUE(engine->FindObject("btRewarded"));
  EXPECT_EQ(Text("txtRewarded")->text, "ASSISTA AO ANÚNCIO E GANHE $ 53 DE BÔNUS");
  // Read after the win has been paid, so only the reward can change it: the result's 35 plus 18
  // makes the 53 on offer.
  const float money = DataManager::m;
  game().GiveRewardMoney();
  // Called before another frame runs, so the button's removal cannot be what stops the second
  // payment; GiveRewardMoney has to refuse it itself.
  game().GiveRewardMoney();  // a second reward event for the same result
  EXPECT_EQ(Game::totalBonus, 53);
  EXPECT_EQ(DataManager::m, money + 18);
  EXPECT_TRUE(LogHas("sound money"));
  Frames(1);
  EXPECT_EQ(engine->FindObject("btRewarded"), nullptr);
  GameObject& holder = Find("PopupManager");
  EXPECT_TRUE(holder.GetComponent<PopupManager>()->txtRight->text.ends_with("$ 53\n"));
}

TEST_F(RaceTest, CloseOvertakeTextsAreYellowUpTo39AndOrangeFrom40) {
  StartRace(1, 1);
  PopupManager& popups = *Find("PopupManager").GetComponent<PopupManager>();
  for (const int points : {39, 40}) {
    SCOPED_TRACE(points);
    popups.CreateTxtClose(0, points);
    GameObject* txt = nullptr;
    for (Transform* child : Find("Canvas").transform().children())
      if (child->gameObject().name() == "txtClose") txt = &child->gameObject();
    ASSERT_TRUE(txt);
    const Color colour = txt->GetComponent<Label>()->color;
    EXPECT_EQ(txt->GetComponent<Label>()->text, "PERTO!");
    // Yellow has full green, 1.0, at 39 points; from 40 the green drops to 120/255, which makes
    // orange.
    EXPECT_EQ(colour.g, points < 40 ? 1.0f : 120.0f / 255.0f);
    EXPECT_EQ(txt->transform().Find("points")->gameObject().GetComponent<Label>()->text,
              "+" + std::to_string(points) + " pts");
    // Removed, with a frame for it to take effect, so that the next case's search finds its own
    // text and not this one.
    Destroy(*txt);
    Frames(1);
  }
}

TEST_F(RaceTest, TheRewardedButtonShowsTheAdvertisementAndItsRewardIsPaidOnce) {
  auto provider = std::make_unique<FakeAdProvider>();
  // Taken before the pointer is moved away. The object keeps its address, so the reference stays
  // good while this provider is installed.
  FakeAdProvider& ads = *provider;
  SetAdProvider(std::move(provider));
  struct Restore {
    // A destructor also runs when an ASSERT leaves the test early, so the fake provider never
    // stays installed for the tests after this one.
    ~Restore() { SetAdProvider(nullptr); }
  } restore;
  StartRace(1, 1);
  const AdHandle rewarded = ads.Last(AdKind::Rewarded);
  ASSERT_NE(rewarded, 0u) << "the race's start-up asks for one";
  // Finished before the race ends, so an advertisement is ready when the button is tapped.
  ads.FinishLoad(rewarded, true);
  ads.Advance(0);
  PlaceBikeAt(500);
  Frames(1);
  Seconds(0.6f);
  const float money = DataManager::m;
  Tap("btRewarded");
  // The loading text shows straight after the tap; the advertisement opens only with the next
  // Advance.
  EXPECT_EQ(Text("txtRewarded")->text, "CARREGANDO ANÚNCIO...");
  ads.Advance(0);  // opened: the game's clock stands still under it
  EXPECT_EQ(Time::timeScale, 0);
  ads.Reward(rewarded);
  ads.Reward(rewarded);  // a service that reports the reward twice
  ads.Close(rewarded);
  ads.Advance(0);
  EXPECT_EQ(Time::timeScale, 1);
  // Two rewards were reported but the money grows by 18 once, from 35 to 53 for this result. The
  // second one leaves only the log line below.
  EXPECT_EQ(DataManager::m, money + 18);
  EXPECT_EQ(Game::totalBonus, 53);
  EXPECT_TRUE(LogHas("Game: the reward of this result is paid already"));
  Frames(1);
  EXPECT_EQ(engine->FindObject("btRewarded"), nullptr);
}

}  // namespace
}  // namespace motovia
