/*
 * Fills one tile of the level selection screen from LevelManager's data and starts the race when
 * an unlocked tile is pressed. The level number must be set before Start runs, since Start derives
 * the score, lock, landscape, road icon and distance from it. UpdateLockedUnlocked settles the
 * tile's state for the current game mode, and ChooseLevel reads that state before it hands the
 * level on. The labels and pictures are tested before use, so a template may leave some out.
 */
#include "Scripts/BtLevel.h"

#include "Scripts/LevelManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace motovia {

void BtLevel::Describe(TypeBuilder<BtLevel>& b) {
  b.Field("level", &BtLevel::level)
      .Field("txtLevel", &BtLevel::txtLevel)
      .Field("txtScore", &BtLevel::txtScore)
      .Field("txtDistance", &BtLevel::txtDistance)
      .Field("ico1way", &BtLevel::ico1way)
      .Field("ico2way", &BtLevel::ico2way)
      .Field("savedScore", &BtLevel::savedScore)
      .Field("unlocked", &BtLevel::unlocked)
      .Field("imgLock", &BtLevel::imgLock)
      .Field("levelSprite", &BtLevel::levelSprite)
      .Field("theme1Sprite", &BtLevel::theme1Sprite)
      .Field("theme2Sprite", &BtLevel::theme2Sprite)
      .Field("theme3Sprite", &BtLevel::theme3Sprite)
      .Field("theme4Sprite", &BtLevel::theme4Sprite)
      .Field("theme5Sprite", &BtLevel::theme5Sprite)
      .Field("theme6Sprite", &BtLevel::theme6Sprite)
      .Field("theme7Sprite", &BtLevel::theme7Sprite);
  b.Method("ChooseLevel", &BtLevel::ChooseLevel);
}

// Numbers outside 2 to 7 fall back to the first picture.
const std::string& BtLevel::ThemeSprite(int theme) const {
  switch (theme) {
    case 2: return theme2Sprite;
    case 3: return theme3Sprite;
    case 4: return theme4Sprite;
    case 5: return theme5Sprite;
    case 6: return theme6Sprite;
    case 7: return theme7Sprite;
    default: return theme1Sprite;
  }
}

void BtLevel::Start() {
  if (Image* sprite = levelSprite.Get()) sprite->picture = ThemeSprite(1);
  savedScore = LevelManager::GetSavedScore(level, LevelManager::gameMode);
  // Written before UpdateLockedUnlocked, which clears the text again on a locked tile; the other
  // way round a locked level would show a score.
  if (Label* score = txtScore.Get()) score->text = std::to_string(savedScore);
  UpdateLockedUnlocked();
  SetLevelSprite();
  SetLevelNumber();
  SetIconWays();
  SetDistance();
}

// Only an unlocked tile gets a click listener and loses its lock picture.
void BtLevel::UpdateLockedUnlocked() {
  if (!LevelManager::IsLevelUnlocked(level, LevelManager::gameMode)) {
    if (Label* number = txtLevel.Get()) number->color = Color{1, 1, 1, 100.0f / 255.0f};
    if (Label* score = txtScore.Get()) score->text.clear();
    unlocked = false;
    return;
  }
  if (Button* button = gameObject().GetComponent<Button>())
    button->onClick.AddListener([this] { ChooseLevel(); });
  if (Image* lock = imgLock.Get()) Destroy(lock->gameObject());
  unlocked = true;
}

// Levels 1 to 10 give theme 1 and level 11 gives (11 - 1) / 10 + 1 = 2. Level 75 would give 8 and
// is held at 7.
void BtLevel::SetLevelSprite() {
  // The same tens as the road's landscapes.
  const int theme = level <= 0 ? 1 : std::min((level - 1) / 10 + 1, 7);
  if (Image* sprite = levelSprite.Get()) sprite->picture = ThemeSprite(theme);
}

void BtLevel::SetLevelNumber() {
  if (Label* number = txtLevel.Get()) number->text = std::to_string(level);
}

// Removes the icon that does not apply. A level outside levelsWays counts as one-way, so the
// two-way icon goes.
void BtLevel::SetIconWays() {
  const auto& ways = LevelManager::levelsWays;
  const bool twoWay = level >= 1 && static_cast<std::size_t>(level) <= ways.size() &&
                      ways[static_cast<std::size_t>(level - 1)] == 2;
  if (GameObject* gone = twoWay ? ico1way.Get() : ico2way.Get()) Destroy(*gone);
}

void BtLevel::SetDistance() {
  // Shown on locked levels too: the length tells what is ahead before it is reached.
  Label* label = txtDistance.Get();
  if (!label) return;
  // The length of the race the tile starts, as the race itself reckons it.
  const float metres = LevelManager::RaceDistance(level, LevelManager::gameMode);
  // A distance of zero or less leaves the label empty instead of showing "0 m".
  label->text = metres > 0 ? FloatToText(metres) + " m" : std::string();
}

void BtLevel::ChooseLevel() {
  if (unlocked) LevelManager::GoToLevel(level);
}

}  // namespace motovia
