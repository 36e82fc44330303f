/*
 * Turns the local date into a number that grows from day to day and pays a random sum when it is
 * above the number kept from the last reward. Start fixes the date before it sets the delayed
 * check, which compares that stored date rather than reading the clock again. The balance and the
 * last rewarded day live in DataManager, which saves both.
 */
#include "Scripts/DailyReward.h"

#include <cstdio>

#include "Scripts/AudioManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/PopupManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/LocalDate.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
constexpr float kCheckDelay = 0.1f;  // the garage has built its order by then

std::string Padded(int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, value);
  return text;
}

bool OwnsABike() {
  if (!BikesManager::arrBikeOrdened.empty()) return BikesManager::HasAnyBike();
  // Before the garage has laid out its order, every bike of the catalogue is asked.
  for (int bike = 1; bike <= BikesManager::kBikes; ++bike)
    if (BikesManager::IsUnlocked(bike)) return true;
  return false;
}
}  // namespace

void DailyReward::Describe(TypeBuilder<DailyReward>& b) {
  b.Field("day", &DailyReward::day)
      .Field("month", &DailyReward::month)
      .Field("year", &DailyReward::year)
      .Field("date", &DailyReward::date)
      .Field("dateInt", &DailyReward::dateInt)
      .Static("reward", &reward);
}

void DailyReward::Start() {
  SetDate();
  CallLater(kCheckDelay, &DailyReward::CheckGiveReward);
}

void DailyReward::SetDate() {
  const LocalDate today = Today();
  day = Padded(today.day, 2);
  month = Padded(today.month, 2);
  year = Padded(today.year, 3);
  date = year + month + day;
  // Month 3 and day 7 add 307 to the year's ten-thousands, so a later day gives a larger number.
  dateInt = today.year * 10000 + today.month * 100 + today.day;
}

void DailyReward::CheckGiveReward() {
  // With <=, a clock set back to an earlier day pays nothing either.
  if (dateInt <= DataManager::lastDailyReward || !OwnsABike()) return;
  // The upper bound is left out: 50 to 89, times ten. Set before the popup is made, because the
  // popup shows it.
  reward = static_cast<float>(Random::Range(50, 90) * 10);
  DataManager::lastDailyReward = dateInt;
  if (GameObject* holder = FindObject("PopupManager"))
    if (PopupManager* popups = holder->GetComponent<PopupManager>())
      popups->CreatePopupDailyReward();
  AudioManager::Play("money", 1);
  DataManager::ChangeMoney(reward);
  DataManager::SaveGame(false);
}

}  // namespace motovia
