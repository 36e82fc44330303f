// Registers every game class with the engine: component types by the names scene data
// uses, and the class-wide state that reports show and ResetProgramState restores.
#include "Scripts/GameTypes.h"

#include "Scripts/AchievementManager.h"
#include "Scripts/AdmobManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Bike.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BikeSound.h"
#include "Scripts/BikesManager.h"
#include "Scripts/BtBike.h"
#include "Scripts/BtLevel.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/CameraController.h"
#include "Scripts/Car.h"
#include "Scripts/CarsManager.h"
#include "Scripts/Cockpit.h"
#include "Scripts/ControlsPage.h"
#include "Scripts/DailyReward.h"
#include "Scripts/DataManager.h"
#include "Scripts/DesktopControls.h"
#include "Scripts/DragAndDrop.h"
#include "Scripts/FallenBike.h"
#include "Scripts/Game.h"
#include "Scripts/KeyBindings.h"
#include "Scripts/LayoutManager.h"
#include "Scripts/LevelManager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/MenuKeys.h"
#include "Scripts/MixLevels.h"
#include "Scripts/PageSwiper.h"
#include "Scripts/PopupManager.h"
#include "Scripts/RoadManager.h"
#include "Scripts/SaveNotice.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Secret.h"
#include "Scripts/Settings.h"
#include "Scripts/SpeedView.h"
#include "Scripts/TestScene.h"
#include "Scripts/TiltChoice.h"
#include "Scripts/TouchButtons.h"
#include "Scripts/Translate.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

// Hands the game's classes to the registry in one pass. Component classes go in through Add, each
// paired with its text name, while four further classes are passed the registry and register
// themselves. Nothing is kept here: the registry passed in is the only thing the function works
// on, so it has to outlive the call for the entries to be of use.
void RegisterGameTypes(TypeRegistry& r) {
  // The name is a plain string and does not follow a renamed class. Since scene data refers to
  // components by it, changing it also means changing the scenes that use it.
  r.Add<Game>("Game");
  r.Add<Bike>("Bike");
  r.Add<BikeSound>("BikeSound");
  r.Add<RoadManager>("RoadManager");
  r.Add<LevelManager>("LevelManager");
  r.Add<Settings>("Settings");
  r.Add<PopupManager>("PopupManager");
  r.Add<ButtonsManager>("ButtonsManager");
  r.Add<TxtAnimate>("TxtAnimate");
  r.Add<TouchButtons>("TouchButtons");
  r.Add<TiltChoice>("TiltChoice");
  r.Add<MenuKeys>("MenuKeys");
  r.Add<SpeedView>("SpeedView");
  r.Add<Cockpit>("Cockpit");
  // Listed like the components above, although the bike after a fall is made during a race through
  // its Spawn method.
  r.Add<FallenBike>("FallenBike");
  r.Add<SceneControl>("SceneControl");
  r.Add<LoadingManager>("LoadingManager");
  r.Add<BikeManager>("BikeManager");
  r.Add<CameraController>("CameraController");
  r.Add<AudioManager>("AudioManager");
  r.Add<MixLevels>("MixLevels");
  r.Add<CarsManager>("CarsManager");
  r.Add<Car>("Car");
  r.Add<BtBike>("BtBike");
  r.Add<AchievementManager>("AchievementManager");
  r.Add<DailyReward>("DailyReward");
  r.Add<Secret>("Secret");
  r.Add<BtLevel>("BtLevel");
  r.Add<PageSwiper>("PageSwiper");
  r.Add<Translate>("Translate");
  r.Add<AdmobManager>("AdmobManager");
  r.Add<TestScene>("TestScene");
  r.Add<LayoutManager>("LayoutManager");
  r.Add<DragAndDrop>("DragAndDrop");
  r.Add<DesktopControls>("DesktopControls");
  r.Add<ControlsPage>("ControlsPage");
  // These classes supply their own Register function, so what they add is decided in their own
  // code; a change to it needs no edit here.
  DataManager::Register(r);
  BikesManager::Register(r);
  SaveNotice::Register(r);
  KeyBindings::Register(r);
}

}  // namespace motovia
