#include "content/Content.h"

#include <mutex>

#include "content/HouseAds.h"

namespace motovia {

void RegisterContent() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterMeshes();
    RegisterCockpitMeshes();
    RegisterPictures();
    RegisterAchievementIcons();
    RegisterMenuPictures();
    RegisterSounds();
    RegisterHouseAdPictures();
  });
}

}  // namespace motovia
