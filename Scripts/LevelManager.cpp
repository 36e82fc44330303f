// Placeholder bodies until this class is built; keeps the game linking meanwhile.
#include "Scripts/LevelManager.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void LevelManager::Describe(TypeBuilder<LevelManager>& b) {
  (void)b;
}

void LevelManager::SetLevels() {}
void LevelManager::SetLevelsDistance() {}
void LevelManager::SetLevelsTime() {}
void LevelManager::SetLevelsWays() {}
void LevelManager::SetLevelsTraffic() {}
void LevelManager::SetLevelsItems() {}
void LevelManager::SetLevelDistance() {}
int LevelManager::GetSavedScore(int, int) { return 0; }
void LevelManager::SaveLevel(int) {}
bool LevelManager::IsModeUnlocked(int) { return false; }
bool LevelManager::IsLevelUnlocked(int, int) { return false; }
void LevelManager::UpdateCurrentPage(int) {}
void LevelManager::GoToLevel(int) {}
std::string LevelManager::ScoreKey(int, int) { return {}; }
float LevelManager::GetLevelsUnlocked(int) const { return 0; }
int LevelManager::GetLastLevelUnlocked(int) const { return 0; }

}  // namespace motovia
