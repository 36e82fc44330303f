// The loading overlay and its spinner.
#include "Scripts/LoadingManager.h"

#include "Scripts/SceneControl.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void LoadingManager::Describe(TypeBuilder<LoadingManager>& b) {
  b.Field("loadingScreen", &LoadingManager::loadingScreen)
      .Field("loadingObjInstance", &LoadingManager::loadingObjInstance)
      .Static("instance", &instance);
}

void LoadingManager::Awake() {
  // Every scene may hold one so that any scene can be the first; later copies stay with
  // their scene and leave the overlay to the first.
  if (instance) return;
  instance = this;
  KeepAcrossScenes(gameObject());
}

void LoadingManager::Update() {
  // Only the kept manager turns the spinner, so a scene's own copy does not double it.
  if (instance.Get() != this) return;
  // The spinner is the overlay's own: looked for there, and only while one is up, rather
  // than through the whole scene every frame.
  GameObject* overlay = loadingObjInstance.Get();
  if (!overlay || !overlay->activeInHierarchy()) return;
  Transform* spinner = overlay->transform().Find("imgLoading");
  if (spinner && spinner->gameObject().activeInHierarchy())
    spinner->Rotate({0, 0, kSpinnerSpeed * Time::deltaTime});
}

void LoadingManager::CreateLoadingScreen(float timeToDestroy) {
  if (loadingObjInstance) return;
  // The scene's own canvas, so that the overlay leaves with the scene.
  GameObject* canvas = SceneControl::SceneCanvas();
  if (!canvas) {
    Debug::Log("LoadingManager: no \"Canvas\" to show the loading screen on");
    return;
  }
  if (loadingScreen.empty()) {
    Debug::Log("LoadingManager: no loadingScreen template set");
    return;
  }
  GameObject* overlay = Instantiate(loadingScreen, {0, 0, 0}, {}, &canvas->transform());
  if (!overlay) return;
  loadingObjInstance = overlay;
  // A removal still pending from an overlay that went with its scene would cut this one short.
  CancelCalls(&LoadingManager::DestroyLoadingScreen);
  CallLater(timeToDestroy, &LoadingManager::DestroyLoadingScreen);
}

void LoadingManager::DestroyLoadingScreen() {
  if (GameObject* overlay = loadingObjInstance.Get()) Destroy(*overlay);
  loadingObjInstance.Reset();
}

}  // namespace motovia
