// The game's own art, made in code: meshes, pictures, sounds and music. RegisterContent
// fills the engine's libraries with them; the game's registration (app/RegisterGame) calls
// it once at start-up, before anything is drawn or played.
#pragma once

namespace motovia {

// Safe to call more than once: the libraries are filled the first time only.
void RegisterContent();

// The parts, for RegisterContent.
void RegisterMeshes();
void RegisterPictures();
void RegisterAchievementIcons();  // content/AchievementIcons
void RegisterSounds();
void RegisterMenuPictures();
void RegisterLevelThumbnails();  // content/LevelThumbnails: the level buttons' btLevel pictures
void RegisterCockpitMeshes();    // content/CockpitBike
void RegisterBikeChassis();      // content/BikeChassis

}  // namespace motovia
