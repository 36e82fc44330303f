// The race: set-up, the intro label and countdown, the clock, the distance, the balance
// bar, the end of the race, continues, and the points and bonuses the race earns.
//
// The race's figures are class-wide, so the bike, the road, the traffic, the popups and the
// save read them in place. Slow work (the distance text, the wheelie scoring, the racing
// time) runs on timers of scaled game time, which a pause holds still; the per-frame steps
// run on while paused with a frame time of 0.
#include "Scripts/Game.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AudioManager.h"
#include "Scripts/Bike.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Functions.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"

namespace motovia {

namespace {
// Runs one race from set-up to result. Start creates the bike, loads the level's limits, starts
// three repeating timers and shows the intro label; InitRace then sets raceStart and, in timed
// modes, the clock. Update measures distance, time and speed before CheckFinishRace compares them
// with the limits, and FinishRace computes points and bonuses before it sets raceFinish. That flag
// freezes distance and scoring until Continue clears it, so a race can end more than once and each
// end computes its totals afresh from the running counts.
constexpr float kWorldUnitsPerMetre = 3.6f;
constexpr float kCountdown = 3;  // seconds from the level's name to the start signal
constexpr float kDebugCountdown = 1;
constexpr float kPopupDelay = 0.9f;      // a fall or time-up is seen before the offer comes
constexpr float kContinueSeconds = 30;   // what a continue adds to the clock in timed modes
constexpr float kTimeWarning = 11;       // seconds left from which the clock ticks red
constexpr float kDefaultLevelTime = 60;  // every level's time limit
// Nose up is negative, so a pitch of 340 degrees, read as -20, just counts as a wheelie and 345,
// read as -15, does not.
constexpr float kWheelieLift = -20;      // signed pitch from which a wheelie scores
constexpr float kFastWheelie = 50;       // km/h above which a wheelie scores at full rate
constexpr int kMaxBonusPart = 999;       // the wheelie and finish bonuses never pay more
const Vector3 kIntroPosition{0, 200, 0};
const Vector3 kBalanceHidden{0, 999, 0};
const Vector3 kBalanceShown{0, 0, 0};
const Color kClockRed{1, 0, 0, 1};
const Color kClockWhite{1, 1, 1, 1};

// Mode 1 is the one without a running clock; each other value counts as timed.
bool IsTimedMode() { return LevelManager::gameMode != 1; }

// The label may be missing, as the clock is in easy mode, so it is tested before the text is moved
// in.
void SetText(const Ref<Label>& label, std::string text) {
  if (Label* l = label.Get()) l->text = std::move(text);
}
}  // namespace

// The strings are separate from the C++ identifiers, so renaming a member leaves its registered
// name as it was. The cached balance bar boxes are not listed; UpdateBalanceUI finds them again by
// itself.
void Game::Describe(TypeBuilder<Game>& b) {
  b.Field("curBike", &Game::curBike)
      .Field("bike", &Game::bike)
      .Field("balanceObj", &Game::balanceObj)
      .Field("bikeClass", &Game::bikeClass)
      .Field("popupManagerClass", &Game::popupManagerClass)
      .Field("txtTime", &Game::txtTime)
      .Field("txtDistance", &Game::txtDistance)
      .Field("txtCristal", &Game::txtCristal)
      .Field("txtWheeliePts", &Game::txtWheeliePts)
      .Field("sliderDistance", &Game::sliderDistance)
      .Field("timerIsRunning", &Game::timerIsRunning)
      .Field("timesUp", &Game::timesUp)
      .Field("txtIntro", &Game::txtIntro)
      .Field("txtAnimated", &Game::txtAnimated)
      .Field("settingsClass", &Game::settingsClass)
      .Field("btLeft", &Game::btLeft)
      .Field("btRight", &Game::btRight)
      .Field("btGearUp", &Game::btGearUp)
      .Field("btGearDown", &Game::btGearDown)
      .Field("wheeliePts", &Game::wheeliePts)
      .Field("timeWarning", &Game::timeWarning)
      .Static("raceStart", &raceStart)
      .Static("raceFinish", &raceFinish)
      .Static("pause", &pause)
      .Static("settingBts", &settingBts)
      .Static("levelTime", &levelTime)
      .Static("distance", &distance)
      .Static("topSpeed", &topSpeed)
      .Static("falls", &falls)
      .Static("closeOvertakes", &closeOvertakes)
      .Static("raceFinishes", &raceFinishes)
      .Static("continuesLeft", &continuesLeft)
      .Static("cristalsRequired", &cristalsRequired)
      .Static("closeOvertakesPoints", &closeOvertakesPoints)
      .Static("levelPoints", &levelPoints)
      .Static("wheelingPoints", &wheelingPoints)
      .Static("totalPoints", &totalPoints)
      .Static("itemsMoneyGot", &itemsMoneyGot)
      .Static("distanceBonus", &distanceBonus)
      .Static("closeOvertakesBonus", &closeOvertakesBonus)
      .Static("wheelingBonus", &wheelingBonus)
      .Static("topSpeedBonus", &topSpeedBonus)
      .Static("finishBonus", &finishBonus)
      .Static("itemBonus", &itemBonus)
      .Static("totalBonus", &totalBonus)
      .Static("rewardPaid", &rewardPaid)
      .Method("Continue", &Game::Continue)
      .Method("CancelContinue", &Game::CancelContinue)
      .Method("CallInitRace", &Game::CallInitRace)
      .Method("SetRaceButtons", &Game::SetRaceButtons)
      .Method("GiveRewardMoney", &Game::GiveRewardMoney);
}

// --- class-wide ---

void Game::ResetFinishData() {
  // Clears the results only: raceStart, raceFinish, pause and levelTime are left alone, as Start
  // and SetInitRace set them.
  distance = 0;
  topSpeed = 0;
  falls = 0;
  closeOvertakes = 0;
  raceFinishes = 0;
  closeOvertakesPoints = 0;
  levelPoints = 0;
  wheelingPoints = totalPoints = itemsMoneyGot = 0;
  distanceBonus = closeOvertakesBonus = wheelingBonus = topSpeedBonus = 0;
  finishBonus = itemBonus = totalBonus = 0;
  rewardPaid = false;
  // Depends on LevelManager::gameMode, so the mode has to be chosen before this reset runs.
  SetContinuesLeft();
  cristalsRequired = 1;
}

void Game::SetContinuesLeft() { continuesLeft = LevelManager::gameMode == 3 ? 2 : 1; }

void Game::AddOvertake() { closeOvertakes += 1; }

void Game::UpdateCloseOvertakesPoints(int points) { closeOvertakesPoints += points; }

float Game::GetBonusReward() {
  // Uses the same rounding as GiveRewardMoney, so the promised sum equals the paid one: 120 gives
  // 180. Ask before paying, because totalBonus already holds the extra half afterwards.
  return totalBonus + static_cast<float>(RoundToEven(totalBonus * 0.5f));
}

// --- set-up ---

void Game::Start() {
  // The bike must exist before SetBike looks it up by name.
  CreateRaceBike();
  settingsClass = FindComponent<Settings>(true);
  SetBike();
  balanceObj = FindObject("balance");
  // Levels count from 1 and the table from 0, so level 1 reads entry 0. A level outside the table
  // gets the default limit instead of reading past its end.
  const int index = LevelManager::level - 1;
  if (index >= 0 && index < static_cast<int>(LevelManager::levelsTime.size())) {
    levelTime = LevelManager::levelsTime[static_cast<size_t>(index)];
  } else {
    Debug::Log("Game: no time limit for level " + std::to_string(LevelManager::level) + "; using " +
               FloatToText(kDefaultLevelTime) + " s");
    levelTime = kDefaultLevelTime;
  }
  SetGameMode();
  // Has to come before SetSliderDistance, which copies levelDistance into the slider's maximum.
  LevelManager::SetLevelDistance();
  if (LevelManager::levelDistance <= 0)
    Debug::Log("Game: level " + std::to_string(LevelManager::level) +
               " has no length; the race cannot be won by distance");
  SetSliderDistance();
  // Ten times a second for texts and level points, five times for wheelie points, once for racing
  // time and the clock's tick.
  CallEvery(0, 0.1f, &Game::SlowUpdate);
  CallEvery(0, 0.2f, &Game::UpdateWheelingPoints);
  CallEvery(0, 1, &Game::UpdateAllTimeRacing);
  if (Label* label = txtWheeliePts.Get()) label->gameObject().SetActive(false);
  HideShowBalance("hide");
  SetInitRace();
}

void Game::CreateRaceBike() {
  // The scene controller made the scene's bike manager before anything started.
  BikeManager* manager = FindComponent<BikeManager>(true);
  if (!manager) {
    Debug::Log("Game: no BikeManager in the scene to create the bike");
    // Set-up carries on without a bike; the per-frame steps test their bike references and skip
    // what needs one.
    return;
  }
  manager->CreateBike();
}

void Game::SetBike() {
  // The lookup is by object name, so the created bike has to be called "bike". If none is found,
  // bike and bikeClass keep their earlier values.
  GameObject* found = FindObject("bike");
  if (!found) {
    Debug::Log("no bike");
    return;
  }
  curBike = BikesManager::curBike;
  bike = found;
  bikeClass = found->GetComponent<Bike>();
}

void Game::SetGameMode() {
  // Easy mode has no clock.
  if (LevelManager::gameMode == 1)
    if (Label* clock = txtTime.Get()) Destroy(clock->gameObject());
}

void Game::SetSliderDistance() {
  if (Slider* slider = sliderDistance.Get()) {
    slider->maxValue = LevelManager::levelDistance;
    slider->value = 0;
  }
}

PopupManager* Game::Popups() {
  // Found on first use and then kept; while none is found, each call searches again. The result
  // can be null, so callers test it.
  if (!popupManagerClass)
    if (GameObject* holder = FindObject("PopupManager"))
      popupManagerClass = holder->GetComponent<PopupManager>();
  if (!popupManagerClass) Debug::Log("Game: no PopupManager in the scene");
  return popupManagerClass.Get();
}

bool Game::DebugMode() const {
  const Settings* settings = settingsClass.Get();
  // Covers a call made before Start has filled settingsClass; with no settings at all the answer
  // is false.
  if (!settings) settings = FindComponent<Settings>(true);
  return settings && settings->debug;
}

GameObject* Game::CreateIntroLabel(const std::string& key) {
  GameObject* canvas = FindObject("Canvas");
  GameObject* label =
      Instantiate(txtAnimated, transform().position(), {}, canvas ? &canvas->transform() : nullptr);
  if (!label) return nullptr;
  // Set after the label has its parent, because the position is local to the canvas.
  PopupManager::SetLocalPosition(*label, kIntroPosition);
  Translate::Apply(*label, key);
  return label;
}

// --- race flow ---

void Game::SetInitRace() {
  // These flags are class-wide except timesUp, so they outlive the previous race and must be
  // cleared before the new one counts down.
  raceStart = false;
  raceFinish = false;
  timesUp = false;
  pause = false;
  // A race left while its layout was being edited (the restart key) must not start with
  // its buttons blocked.
  settingBts = false;
  txtIntro = CreateIntroLabel("levelX");
  if (IsFirstConfig()) {
    // The countdown waits for the player's choice of steering.
    if (PopupManager* popups = Popups()) popups->CreatePopupConfigControls();
    // Nothing is scheduled on this path: the race stays unstarted until CallInitRace is called
    // from elsewhere.
    return;
  }
  CallInitRace();
}

// True as long as level 1 has no saved score in mode 1, whatever has been scored in other modes.
bool Game::IsFirstConfig() const { return LevelManager::GetSavedScore(1, 1) == 0; }

void Game::CallInitRace() {
  CallLater(DebugMode() ? kDebugCountdown : kCountdown, &Game::InitRace);
}

void Game::InitRace() {
  float introScale = 1;
  if (GameObject* intro = txtIntro.Get()) {
    // Read before the label is destroyed, so the start text can begin at the size the level's name
    // had reached.
    introScale = intro->transform().localScale().x;
    Destroy(*intro);
  }
  GameObject* label = CreateIntroLabel("start");
  txtIntro = label;
  if (label)
    if (TxtAnimate* anim = label->GetComponent<TxtAnimate>()) {
      // The start text grows from the level label's size to four times and vanishes.
      anim->fadeOut = true;
      anim->animSpeed = 4;
      anim->customStartScale = introScale;
      anim->customFinalScale = 4;
    }
  raceStart = true;
  AudioManager::Play("start", 0.45f);
  // The clock starts only here, so the countdown takes nothing from levelTime. In easy mode it
  // never starts and levelTime keeps its initial value, which keeps the time-up branch from ending
  // the race.
  if (IsTimedMode()) timerIsRunning = true;
}

void Game::SetRaceButtons() {
  const Settings* settings = settingsClass.Get();
  if (!settings) settings = FindComponent<Settings>(true);
  // Without a settings record the race is steered by buttons with an automatic gearbox,
  // as a fresh game is.
  const bool buttonSteering = settings ? settings->controls != 0 : true;
  const bool manual = settings ? settings->manualTransmission : false;
  // Steering and gear buttons are switched independently, so manual gears also work with steering
  // that uses no buttons.
  for (const Ref<GameObject>* bt : {&btLeft, &btRight})
    if (GameObject* o = bt->Get()) o->SetActive(buttonSteering);
  for (const Ref<GameObject>* bt : {&btGearUp, &btGearDown})
    if (GameObject* o = bt->Get()) o->SetActive(manual);
}

void Game::HideShowBalance(const std::string& hideOrShow) {
  // Moves the bar out of sight rather than deactivating it. Any text other than "hide" shows it.
  if (GameObject* balance = balanceObj.Get())
    PopupManager::SetLocalPosition(*balance, hideOrShow == "hide" ? kBalanceHidden : kBalanceShown);
}

// --- every frame ---

void Game::Update() {
  // The order matters: distance and time are brought up to date first, so CheckFinishRace judges
  // this frame's values, and the clock text is written after the time has been clamped.
  UpdateDistance();
  UpdateTimes();
  UpdateTopSpeed();
  UpdateBalanceUI();
  CheckFinishRace();
  ShowTimeLeft();
  UpdateWheeliePts();
}

void Game::UpdateDistance() {
  // Keeps the distance of the result even if the bike still moves after the finish.
  if (raceFinish) return;
  // A position of z = 360 gives 100 metres. The rounded value is also what is compared with
  // levelDistance, so a win can come up to half a metre early.
  if (GameObject* b = bike.Get())
    distance = static_cast<float>(RoundToEven(b->transform().position().z / kWorldUnitsPerMetre));
}

void Game::UpdateTimes() {
  if (timerIsRunning && levelTime > 0) {
    levelTime -= Time::deltaTime;
    // Updated only while the clock runs, so during a stop it keeps its last value.
    timeWarning = levelTime <= kTimeWarning;
  }
  // The last step usually overshoots zero. Clamping keeps the text from going negative and makes a
  // continue after time-up start from exactly 30 seconds.
  if (levelTime < 0) levelTime = 0;
}

void Game::UpdateBalanceUI() {
  Bike* b = bikeClass.Get();
  if (!raceStart || raceFinish || !b) {
    HideShowBalance("hide");
    return;
  }
  // Searched for until found, then kept.
  if (!barBg) barBg = FindObject("barBg");
  GameObject* balance = balanceObj.Get();
  GameObject* bgObject = barBg.Get();
  // Looked up again only when the bar or its background is another object than last time.
  if (!balance) {
    barRect_.Reset();
  } else if (!barRect_ || barFrom_ != balance->id()) {
    // The id is remembered along with the box, so a replaced balance object cannot leave the code
    // resizing the old object's bar.
    Transform* bar = balance->transform().Find("bar");
    barRect_ = bar ? bar->gameObject().GetComponent<Rect>() : nullptr;
    barFrom_ = balance->id();
  }
  if (!bgObject) {
    bgRect_.Reset();
  } else if (!bgRect_ || bgFrom_ != bgObject->id()) {
    bgRect_ = bgObject->GetComponent<Rect>();
    bgFrom_ = bgObject->id();
  }
  const Rect* bgRect = bgRect_.Get();
  Rect* barRect = barRect_.Get();
  // The test on balanceMax also prevents a division by zero.
  if (bgRect && barRect && b->balanceMax > 0) {
    const Vector2 bg = bgRect->size();
    // The width is the filled share of the background: a balance of 30 out of 60 gives half its
    // width. The height follows the background.
    barRect->SetSize({bg.x * (b->balance / b->balanceMax * 100) / 100, bg.y});
  }
  // A full balance hides the bar, so it appears only once some balance is lost.
  HideShowBalance(b->balance < b->balanceMax ? "show" : "hide");
}

void Game::CheckFinishRace() {
  // Without this the end would be handled again on each following frame, with new popups and
  // saves.
  if (raceFinish) return;
  // A finish reached in the same frame as a fall counts as a win.
  if (LevelManager::levelDistance > 0 && distance >= LevelManager::levelDistance) {
    // Only the first win of a level in a mode counts. The test has to precede FinishRace, which
    // saves the level.
    if (LevelManager::GetSavedScore(LevelManager::level, LevelManager::gameMode) == 0)
      DataManager::UpdateAchievement("LEVEL", 1);
    FinishRace("win");
  } else if (levelTime <= 0) {
    // Must be set before FinishRace, because the point and bonus calculations read it to tell a
    // loss.
    timesUp = true;
    FinishRace("timesUp");
  } else if (const Bike* b = bikeClass.Get(); b && b->fell) {
    FinishRace("fell");
  }
}

void Game::ShowTimeLeft() { SetText(txtTime, Functions::FormatTime(levelTime)); }

void Game::FinishRace(const std::string& result) {
  // Points come first, since they set levelPoints to 0 after a loss and the finish bonus is made
  // from levelPoints. Both come before SaveLevel, so the replay test still sees the old score.
  CalculateTotalPoints();
  CalculateFinishBonus();
  raceFinish = true;
  timerIsRunning = false;
  if (result == "win") {
    LevelManager::SaveLevel(LevelManager::level);
    if (PopupManager* popups = Popups()) popups->CreatePopup("LevelFinished");
    raceFinishes = 1;
  } else if (result == "timesUp") {
    CallLater(kPopupDelay, &Game::CallPopupTimesUp);
  } else if (result == "fell") {
    CallLater(kPopupDelay, &Game::CallPopupFell);
    falls = 1;
  } else {
    Debug::Log("Game: unknown race result \"" + result + "\"");
  }
  DataManager::SaveGame(false);
}

void Game::CallPopupFell() {
  PopupManager* popups = Popups();
  if (!popups) return;
  // A continue is offered only if one is left and the player can pay its price; otherwise the race
  // is lost at once.
  if (continuesLeft <= 0 || DataManager::cristal < cristalsRequired)
    popups->CreatePopup("Lose");
  else
    popups->CreatePopupSmall("Fell");
}

void Game::CallPopupTimesUp() {
  PopupManager* popups = Popups();
  if (!popups) return;
  // The same test as after a fall, only with another offer.
  if (continuesLeft <= 0 || DataManager::cristal < cristalsRequired)
    popups->CreatePopup("Lose");
  else
    popups->CreatePopupSmall("TimesUp");
}

void Game::Continue() {
  // Lets distance, scoring and the finish check run again; levelPoints, zeroed by the loss, is
  // filled in again by the next SlowUpdate.
  raceFinish = false;
  PopupManager* popups = Popups();
  if (IsTimedMode()) {
    timerIsRunning = true;
    timesUp = false;
    // Also added after a fall: with 42 seconds left the race goes on with 72.
    levelTime += kContinueSeconds;
    AudioManager::Play("time", 1);
    if (popups) popups->CreateTxtItem("time", kContinueSeconds);
  }
  // Neither the price nor the continues left are checked here; this relies on the test made before
  // the offer was shown.
  DataManager::cristal -= cristalsRequired;
  if (GameObject* balance = balanceObj.Get()) balance->SetActive(true);
  if (Bike* b = bikeClass.Get()) b->GetUp();
  if (popups) popups->ClosePopupSmall();
  continuesLeft -= 1;
  // Each continue costs one more than the last: in mode 3 the first takes 1 and the second 2.
  cristalsRequired += 1;
}

void Game::CancelContinue() {
  raceFinish = true;
  if (PopupManager* popups = Popups()) {
    popups->ClosePopupSmall();
    popups->CreatePopup("Lose");
  }
}

// --- timers ---

void Game::SlowUpdate() {
  ShowDistance();
  ShowCristalQuantity();
  SetLevelPoints();
}

void Game::ShowDistance() {
  SetText(txtDistance,
          FloatToText(distance) + "/" + FloatToText(LevelManager::levelDistance) + " m");
  if (Slider* slider = sliderDistance.Get()) slider->value = distance;
}

void Game::ShowCristalQuantity() { SetText(txtCristal, std::to_string(DataManager::cristal)); }

void Game::UpdateAllTimeRacing() {
  // Counts whole seconds of actual racing, leaving out the countdown and the time after the end.
  if (!raceStart || raceFinish) return;
  DataManager::allTimeRacing += 1;
  DataManager::UpdateAchievement("TIME", 1);
  // Called from the one-second timer so that the warning sound ticks once a second and not each
  // frame.
  ShowTimeWarning();
}

void Game::ShowTimeWarning() {
  if (timeWarning) {
    AudioManager::Play("clock", 1);
    if (Label* clock = txtTime.Get()) clock->color = kClockRed;
  } else {
    // Turns the clock white again once a continue has lifted the time above the limit.
    if (Label* clock = txtTime.Get()) clock->color = kClockWhite;
  }
}

// --- scoring ---

float Game::SignedPitch() const {
  const GameObject* b = bike.Get();
  // Without a bike the pitch is 0, which never passes as a wheelie.
  return b ? Functions::GetNegativeAngle(b->transform().eulerAngles().x) : 0;
}

bool Game::BikeWheelingHigh() const {
  const Bike* b = bikeClass.Get();
  return b && SignedPitch() <= kWheelieLift && b->IsWheeling();
}

void Game::UpdateTopSpeed() {
  if (const Bike* b = bikeClass.Get(); b && b->speed > topSpeed) topSpeed = b->speed;
}

void Game::SetLevelPoints() {
  // Mode 2 on level 5 gives 1000. It stops at the finish so that the 0 set by a loss is not
  // overwritten.
  if (!raceFinish) levelPoints = LevelManager::gameMode * LevelManager::level * 100;
}

void Game::UpdateWheelingPoints() {
  if (raceFinish) return;
  if (!BikeWheelingHigh()) {
    wheeliePts = 0;  // the next wheelie counts from 0
    return;
  }
  // bikeClass is not null here, because BikeWheelingHigh has just returned true.
  const float speed = bikeClass->speed;
  // At a pitch of -40 and 70 km/h this is 40 * 0.25 * 40 = 400, worth 8 points with a frame time
  // of 0.02. At 35 km/h it is 200, halved to 100, worth 2.
  const float v = std::fabs(SignedPitch()) * 0.25f * (speed / 1.75f);
  const float rate = speed > kFastWheelie ? v : v * 0.5f;
  // The frame time of the frame the timer fires in, not the timer's period.
  const int points = RoundToEven(Time::deltaTime * rate);
  // The points are rounded once, so the race total, the current wheelie, the lifetime total and
  // the achievement all grow by the same whole number.
  wheelingPoints += static_cast<float>(points);
  wheeliePts += static_cast<float>(points);
  DataManager::allWheelingPoints += static_cast<float>(points);
  DataManager::UpdateAchievement("WHEELIE", static_cast<float>(points));
}

void Game::UpdateWheeliePts() {
  Label* label = txtWheeliePts.Get();
  if (!label) return;
  // Uses the same wheelie test as the scoring, so the label shows only while points can be earned.
  const bool shown = raceStart && !raceFinish && BikeWheelingHigh();
  label->gameObject().SetActive(shown);
  if (shown) label->text = "+" + FloatToText(wheeliePts) + " pts";
}

void Game::CalculateTotalPoints() {
  totalPoints = distance + static_cast<float>(closeOvertakesPoints) + wheelingPoints + topSpeed +
                itemsMoneyGot;
  const Bike* b = bikeClass.Get();
  // A loss drops the level's points but keeps what was earned on the way.
  if ((b && b->fell) || timesUp) levelPoints = 0;
  totalPoints = static_cast<float>(RoundToEven(totalPoints + static_cast<float>(levelPoints)));
}

void Game::CalculateFinishBonus() {
  // An integer division, so 57 points pay 5; the other parts are divided as floats and rounded.
  closeOvertakesBonus = static_cast<float>(closeOvertakesPoints / 10);
  distanceBonus = static_cast<float>(RoundToEven(distance / 20));
  wheelingBonus = static_cast<float>(RoundToEven(wheelingPoints / 10));
  topSpeedBonus = static_cast<float>(RoundToEven(topSpeed / 10));
  itemBonus = static_cast<float>(RoundToEven(itemsMoneyGot * 10));
  finishBonus = static_cast<float>(levelPoints / 10);
  // A replayed level pays a tenth; this race's score is not stored yet at this point.
  if (LevelManager::GetSavedScore(LevelManager::level, LevelManager::gameMode) != 0)
    finishBonus = finishBonus / 10;
  const Bike* b = bikeClass.Get();
  const bool lost = (b && b->fell) || timesUp;
  // Rounded after the replay cut: level points of 1000 give a bonus of 100, or 10 on a replay.
  const float finishPart = lost ? 0 : static_cast<float>(RoundToEven(finishBonus));
  // Both limits are applied before the sum, so totalBonus is built from the capped parts.
  wheelingBonus = std::clamp(wheelingBonus, 0.0f, static_cast<float>(kMaxBonusPart));
  finishBonus = std::clamp(finishPart, 0.0f, static_cast<float>(kMaxBonusPart));
  totalBonus = static_cast<float>(RoundToEven(distanceBonus + closeOvertakesBonus + wheelingBonus +
                                              topSpeedBonus + itemBonus + finishBonus));
}

void Game::GiveRewardMoney() {
  // An advertisement service may report a reward twice; one result pays once.
  if (rewardPaid) {
    Debug::Log("Game: the reward of this result is paid already");
    return;
  }
  rewardPaid = true;
  // Taken from totalBonus before it grows, and kept apart because only this extra half goes to
  // ChangeMoney.
  const float extra = static_cast<float>(RoundToEven(totalBonus * 0.5f));
  totalBonus += extra;
  // Called after totalBonus has changed, so the texts can show the raised sum.
  if (PopupManager* popups = Popups()) popups->UpdateResultTexts();
  DataManager::ChangeMoney(extra);
  DataManager::SaveGame(true);
}

}  // namespace motovia
