/*
 * Runs the separate art and sound registrations in sequence behind one call.
 */
#include "content/Content.h"

#include <mutex>

#include "content/BikePortraits.h"
#include "content/HouseAds.h"

namespace motovia {

// Concurrent callers wait until the first finishes; if a part throws, the next call starts again
// from RegisterMeshes.
void RegisterContent() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterMeshes();
    RegisterCockpitMeshes();
    RegisterPictures();
    RegisterAchievementIcons();
    RegisterMenuPictures();
    RegisterBikePortraits();
    RegisterLevelThumbnails();
    RegisterSounds();
    RegisterHouseAdPictures();
    RegisterBikeChassis();
  });
}

}  // namespace motovia
