#include "Scripts/DataManager.h"

#include "platform/core/Debug.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

// The save file and achievements come with their own work; until then a load finds
// nothing, and saving and achievements only say what they would do.
void DataManager::LoadGame() {
  if (gameLoaded || dontLoad) return;
  dontLoad = true;
}

void DataManager::SaveGame(bool saveReward) {
  Debug::Log(saveReward ? "save (reward)" : "save");
}

void DataManager::UpdateAchievement(const std::string& id, float value) {
  (void)id;
  (void)value;
}

void DataManager::Register(TypeRegistry& r) {
  r.AddClass("DataManager")
      .Static("dicBikes", &dicBikes)
      .Static("dicLevels", &dicLevels)
      .Static("dicAchiev", &dicAchiev)
      .Static("dicBtsPos", &dicBtsPos)
      .Static("listCodes", &listCodes)
      .Static("gameLoaded", &gameLoaded)
      .Static("dontLoad", &dontLoad)
      .Static("m", &m)
      .Static("mCheck", &mCheck)
      .Static("cristal", &cristal)
      .Static("lastDailyReward", &lastDailyReward)
      .Static("allFalls", &allFalls)
      .Static("allRaceFinishes", &allRaceFinishes)
      .Static("allBikesUnlocked", &allBikesUnlocked)
      .Static("allCloseOvertakes", &allCloseOvertakes)
      .Static("allMoneyEarned", &allMoneyEarned)
      .Static("allMoneySpent", &allMoneySpent)
      .Static("allDistance", &allDistance)
      .Static("allTimeRacing", &allTimeRacing)
      .Static("allWheelingPoints", &allWheelingPoints)
      .Static("allTopSpeed", &allTopSpeed)
      .Static("scene", &scene)
      .Static("aspect", &aspect)
      .Static("btWheelieX", &btWheelieX)
      .Static("btWheelieY", &btWheelieY)
      .Static("btAccelerateX", &btAccelerateX)
      .Static("btAccelerateY", &btAccelerateY)
      .Static("btBrakeX", &btBrakeX)
      .Static("btBrakeY", &btBrakeY)
      .Static("btLeftX", &btLeftX)
      .Static("btLeftY", &btLeftY)
      .Static("btRightX", &btRightX)
      .Static("btRightY", &btRightY)
      .Static("btGearUpX", &btGearUpX)
      .Static("btGearUpY", &btGearUpY)
      .Static("btGearDownX", &btGearDownX)
      .Static("btGearDownY", &btGearDownY);
}

}  // namespace motovia
