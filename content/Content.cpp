#include "content/Content.h"

#include <mutex>

#include "content/HouseAds.h"

namespace motovia {

void RegisterContent() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterMeshes();
    RegisterPictures();
    RegisterAchievementIcons();
    RegisterMenuPictures();
    RegisterSounds();
    RegisterHouseAdPictures();
    RegisterBikeChassis();
  });
}

}  // namespace motovia
