// The race controller of the race scene: start-up and countdown, the clock, the distance,
// the balance bar, the end of the race and continues; with the race's points and bonuses.
// The race state is class-wide, read directly by the bike, the road, the traffic, the
// popups and the save.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Bike;
class Label;
class Slider;
class PopupManager;
class Rect;
class Settings;

class Game : public Behaviour {
 public:
  static void Describe(TypeBuilder<Game>& b);

  // --- class-wide race state (program-start values; "reset" ones cleared by ResetFinishData) ---
  static inline bool raceStart = false;
  static inline bool raceFinish = false;
  static inline bool pause = false;
  static inline bool settingBts = false;
  static inline float levelTime = 0;
  static inline float distance = 0;      // reset; always a whole number of metres
  static inline float topSpeed = 0;      // reset
  static inline int falls = 0;           // reset
  static inline int closeOvertakes = 0;  // reset
  static inline int raceFinishes = 0;    // reset
  static inline int continuesLeft = 1;
  static inline int cristalsRequired = 1;
  static inline int closeOvertakesPoints = 0;  // reset
  static inline int levelPoints = 0;           // reset
  static inline float wheelingPoints = 0, totalPoints = 0, itemsMoneyGot = 0, distanceBonus = 0,
                      closeOvertakesBonus = 0, wheelingBonus = 0, topSpeedBonus = 0,
                      finishBonus = 0, itemBonus = 0, totalBonus = 0;  // reset
  // The rewarded advertisement's money of the shown result is paid; reset, and cleared by
  // each new result popup.
  static inline bool rewardPaid = false;

  static void ResetFinishData();
  static void SetContinuesLeft();
  static void AddOvertake();
  static void UpdateCloseOvertakesPoints(int points);
  // The bonus after a rewarded advertisement: half as much again, rounded.
  static float GetBonusReward();

  // --- per-instance fields ---
  int curBike = 0;
  Ref<GameObject> bike;
  Ref<GameObject> balanceObj;
  Ref<Bike> bikeClass;
  Ref<PopupManager> popupManagerClass;
  Ref<Label> txtTime, txtDistance, txtCristal, txtWheeliePts;
  Ref<Slider> sliderDistance;
  bool timerIsRunning = false;
  bool timesUp = false;
  Ref<GameObject> txtIntro;
  TemplateRef txtAnimated;
  Ref<Settings> settingsClass;
  Ref<GameObject> btLeft, btRight, btGearUp, btGearDown;
  float wheeliePts = 0;
  bool timeWarning = false;

  // --- lifecycle and timers ---
  void Start() override;
  void Update() override;
  void SlowUpdate();
  void UpdateAllTimeRacing();

  // --- race flow ---
  void SetInitRace();
  void CallInitRace();
  void InitRace();
  void SetRaceButtons();
  bool IsFirstConfig() const;
  void HideShowBalance(const std::string& hideOrShow);
  void FinishRace(const std::string& result);
  void CallPopupFell();
  void CallPopupTimesUp();
  void Continue();
  void CancelContinue();

  // --- scoring ---
  void UpdateTopSpeed();
  void UpdateWheeliePts();
  void UpdateWheelingPoints();
  void SetLevelPoints();
  void CalculateTotalPoints();
  void CalculateFinishBonus();
  void GiveRewardMoney();

 private:
  void CreateRaceBike();
  void SetBike();
  void SetGameMode();
  void SetSliderDistance();
  void UpdateDistance();
  void UpdateTimes();
  void UpdateBalanceUI();
  void CheckFinishRace();
  void ShowTimeLeft();
  void ShowDistance();
  void ShowCristalQuantity();
  void ShowTimeWarning();
  // The intro label under "Canvas", showing the text of a translation key.
  GameObject* CreateIntroLabel(const std::string& key);
  // The bike's pitch in (-180, 180]; nose up is negative.
  float SignedPitch() const;
  bool BikeWheelingHigh() const;
  bool DebugMode() const;
  PopupManager* Popups();

  Ref<GameObject> barBg;
  // The two boxes of the balance bar, found once for the objects they belong to.
  Ref<Rect> barRect_, bgRect_;
  ObjectId barFrom_, bgFrom_;
};

}  // namespace motovia
