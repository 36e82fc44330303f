/*
 * Runs the five registration steps once per process; a concurrent caller waits until they finish.
 */
#include "content/Content.h"

#include <mutex>

namespace motovia {

void RegisterContent() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterMeshes();
    RegisterPictures();
    RegisterAchievementIcons();
    RegisterMenuPictures();
    RegisterSounds();
  });
}

}  // namespace motovia
