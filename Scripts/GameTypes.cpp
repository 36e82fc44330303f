// Registers every game class with the engine: component types by the names scene data
// uses, and the class-wide state that reports show and ResetProgramState restores.
#include "Scripts/Bike.h"
#include "Scripts/BikeSound.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/RoadManager.h"
#include "Scripts/Settings.h"
#include "platform/app/GameEntry.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void RegisterGameTypes(TypeRegistry& r) {
  r.Add<Game>("Game");
  r.Add<Bike>("Bike");
  r.Add<BikeSound>("BikeSound");
  r.Add<RoadManager>("RoadManager");
  r.Add<LevelManager>("LevelManager");
  r.Add<Settings>("Settings");
  DataManager::Register(r);
  BikesManager::Register(r);
}

}  // namespace motovia
