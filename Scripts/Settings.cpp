#include "Scripts/Settings.h"

#include "Scripts/DataManager.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/LaunchOptions.h"
#include "platform/input/Input.h"
#include "platform/render/Quality.h"
#include "platform/storage/PreferenceStore.h"

namespace motovia {

void Settings::Describe(TypeBuilder<Settings>& b) {
  b.Field("debug", &Settings::debug)
      .Field("sound", &Settings::sound)
      .Field("music", &Settings::music)
      .Field("lang", &Settings::lang)
      .Field("controls", &Settings::controls)
      .Field("manualTransmission", &Settings::manualTransmission)
      .Field("customBts", &Settings::customBts)
      .Field("quality", &Settings::quality)
      .Field("fpsCap", &Settings::fpsCap)
      .Static("instance", &instance);
}

void Settings::CreateSelfInstance() {
  if (Live()) return;
  GameObject& object = Engine::Current().CreateObject("Settings");
  instance = object.AddComponent<Settings>();
  KeepAcrossScenes(object);
}

Settings* Settings::Live() {
  if (Settings* live = instance.Get()) return live;
  if (!Engine::HasCurrent()) return nullptr;
  return FindComponent<Settings>(true);
}

void Settings::ApplyQuality() const {
  const std::optional<QualityPreset> preset =
      Quality::FromStored(LaunchOptions::quality.value_or(quality));
  Quality::Apply(preset.value_or(QualityPreset::High));
  const int cap = LaunchOptions::fpsCap.value_or(fpsCap);
  Quality::frameCap = Quality::IsFrameCap(cap) ? cap : 0;
}

void Settings::Awake() {
  if (!instance) instance = this;
}

void Settings::Start() {
  const PreferenceStore* prefs = DataManager::Prefs();
  if (Input::hasAccelerometer() && !(prefs && prefs->HasKey("controls"))) controls = 0;
}

}  // namespace motovia
