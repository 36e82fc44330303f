/*
 * Keeps one settings record reachable, restores its tilt calibration from the preference store and
 * passes its picture choices to the renderer. CreateSelfInstance, Live and Awake share the static
 * instance reference, which the first record to arrive fills. Stored tilt values pass a range
 * check before they replace a field, and command-line picture choices are applied without being
 * written into the record.
 */
#include "Scripts/Settings.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "Scripts/DataManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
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
      .Field("tiltNeutral", &Settings::tiltNeutral)
      .Field("tiltSensitivity", &Settings::tiltSensitivity)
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

// The search covers a record that instance does not point to; what it finds is returned but not
// stored in instance. Without a running engine there is nothing to search, so the result is null.
Settings* Settings::Live() {
  if (Settings* live = instance.Get()) return live;
  if (!Engine::HasCurrent()) return nullptr;
  return FindComponent<Settings>(true);
}

namespace {

// The stored float of key when it is a number within [low, high]; else nothing, with a log
// line when the key is there but unusable.
std::optional<float> StoredInRange(const PreferenceStore& prefs, const char* key, float low,
                                   float high) {
  if (!prefs.HasKey(key)) return std::nullopt;
  // With NaN as the fallback, a value that cannot be read as a float fails the same test as a
  // stored NaN or infinity. That test must come before the range check, because comparisons with
  // NaN are false and would let it through.
  const float value = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
  if (!std::isfinite(value)) {
    Debug::Log(std::string("Preferences: \"") + key + "\" is not a number; ignored");
    return std::nullopt;
  }
  // Both limits are allowed: a sensitivity of 0.5 or 2 is kept, 2.1 is logged and ignored.
  if (value < low || value > high) {
    Debug::Log(std::string("Preferences: \"") + key + "\" = " + FloatToText(value) +
               " is out of range (" + FloatToText(low) + " to " + FloatToText(high) + "); ignored");
    return std::nullopt;
  }
  return value;
}

}  // namespace

void Settings::LoadTiltPrefs(const PreferenceStore& prefs) {
  // Each key is judged alone, so a bad neutral position does not discard a good sensitivity.
  if (auto v = StoredInRange(prefs, kTiltNeutralKey, -kTiltNeutralLimit, kTiltNeutralLimit))
    tiltNeutral = *v;
  if (auto v = StoredInRange(prefs, kTiltSensitivityKey, kTiltSensitivityMin, kTiltSensitivityMax))
    tiltSensitivity = *v;
}

void Settings::SaveTiltPrefs(PreferenceStore& prefs) const {
  prefs.SetFloat(kTiltNeutralKey, tiltNeutral);
  prefs.SetFloat(kTiltSensitivityKey, tiltSensitivity);
}

void Settings::ApplyQuality() const {
  const std::optional<QualityPreset> preset =
      Quality::FromStored(LaunchOptions::quality.value_or(quality));
  // A quality number that FromStored does not know falls back to High, and below, a cap that
  // IsFrameCap refuses becomes 0, which means no cap.
  Quality::Apply(preset.value_or(QualityPreset::High));
  const int cap = LaunchOptions::fpsCap.value_or(fpsCap);
  Quality::frameCap = Quality::IsFrameCap(cap) ? cap : 0;
}

void Settings::Awake() {
  // A later record does not displace the first one while that is still live.
  if (!instance) instance = this;
}

void Settings::Start() {
  const PreferenceStore* prefs = DataManager::Prefs();
  // No preference store counts as no choice made. Once the "controls" key exists, the present
  // value of controls stands, whatever the device has.
  if (Input::hasAccelerometer() && !(prefs && prefs->HasKey("controls"))) controls = 0;
}

}  // namespace motovia
