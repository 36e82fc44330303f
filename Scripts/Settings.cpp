/*
 * Moves the player's options between the preference store, the one live record and the systems
 * that act on them. The Load methods only change fields, and a bad stored value leaves its field
 * as it was; the Apply methods then hand fields to the renderer, the mixer and the interface.
 * Loading applies nothing by itself, so an Apply call has to follow before a loaded level or text
 * size takes effect.
 */
#include "Scripts/Settings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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
#include "platform/audio/AudioDevice.h"
#include "platform/ui/UiSystem.h"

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
      .Field("musicVolume", &Settings::musicVolume)
      .Field("sfxVolume", &Settings::sfxVolume)
      .Field("textSize", &Settings::textSize)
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
  // Without an engine there is no scene to search, so the caller gets null and has to allow for
  // it.
  if (!Engine::HasCurrent()) return nullptr;
  return FindComponent<Settings>(true);
}

namespace {

// The stored float of key when it is a number within [low, high]; else nothing, with a log
// line when the key is there but unusable.
std::optional<float> StoredInRange(const PreferenceStore& prefs, const char* key, float low,
                                   float high) {
  if (!prefs.HasKey(key)) return std::nullopt;
  // The NaN fallback goes down the same path as a stored NaN or infinity: the finite test below
  // turns it away.
  const float value = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
  if (!std::isfinite(value)) {
    Debug::Log(std::string("Preferences: \"") + key + "\" is not a number; ignored");
    return std::nullopt;
  }
  // Both ends are allowed: a sensitivity of 0.5 or 2 is taken, 2.1 is logged and refused.
  if (value < low || value > high) {
    Debug::Log(std::string("Preferences: \"") + key + "\" = " + FloatToText(value) +
               " is out of range (" + FloatToText(low) + " to " + FloatToText(high) + "); ignored");
    return std::nullopt;
  }
  return value;
}

}  // namespace

void Settings::LoadTiltPrefs(const PreferenceStore& prefs) {
  // Each key is judged alone, so a bad neutral does not cost the player a good sensitivity.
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
  // The command line's value stands in for the field in this call only; the record is not changed,
  // so a later save cannot store it.
  const std::optional<QualityPreset> preset =
      Quality::FromStored(LaunchOptions::quality.value_or(quality));
  Quality::Apply(preset.value_or(QualityPreset::High));
  const int cap = LaunchOptions::fpsCap.value_or(fpsCap);
  // A cap that is not on offer becomes 0, the record's value for no cap.
  Quality::frameCap = Quality::IsFrameCap(cap) ? cap : 0;
}

void Settings::ApplyVolumes() const {
  const auto level = [](int percent) {
    // The cast comes before the division, since 50 / 100 in whole numbers would be 0 instead of
    // 0.5. A level of 130 is held to 1.
    return static_cast<float>(std::clamp(percent, 0, 100)) / 100;
  };
  AudioMixer::SetFloat(AudioMixer::kMusicLevel, level(musicVolume));
  AudioMixer::SetFloat(AudioMixer::kEffectsLevel, level(sfxVolume));
}

namespace {

bool OfferedTextSize(int size) {
  return std::find(std::begin(Settings::kTextSizes), std::end(Settings::kTextSizes), size) !=
         std::end(Settings::kTextSizes);
}

}  // namespace

void Settings::ApplyTextSize() const {
  if (!Engine::HasCurrent()) return;
  // A size that is not offered, such as 110, shows at scale 1 while the field keeps its value; 125
  // gives 1.25.
  const bool offered = OfferedTextSize(textSize);
  Engine::Current().service<UiSystem>().textScale =
      offered ? static_cast<float>(textSize) / 100 : 1.0f;
}

void Settings::LoadLevelPrefs(const PreferenceStore& prefs) {
  // Marks a stored value that cannot be read as an int; it lies outside every accepted range.
  constexpr int kNotAnInt = std::numeric_limits<int>::min();
  auto read = [&prefs](const char* key, int& into, auto offered, const char* choices) {
    if (!prefs.HasKey(key)) return;
    const int value = prefs.GetInt(key, kNotAnInt);
    if (value != kNotAnInt && offered(value)) {
      into = value;
      return;
    }
    Debug::Log(std::string("Preferences: the stored ") + key + " is not " + choices +
               "; keeping " + std::to_string(into));
  };
  const auto percent = [](int v) { return v >= 0 && v <= 100; };
  read("musicVolume", musicVolume, percent, "a whole number from 0 to 100");
  read("sfxVolume", sfxVolume, percent, "a whole number from 0 to 100");
  read("textSize", textSize, OfferedTextSize, "100, 125 or 150");
}

void Settings::SaveLevelPrefs(PreferenceStore& prefs) const {
  prefs.SetInt("musicVolume", musicVolume);
  prefs.SetInt("sfxVolume", sfxVolume);
  prefs.SetInt("textSize", textSize);
}

void Settings::Awake() {
  // The first record to awake keeps the place; a later one does not displace it.
  if (!instance) instance = this;
}

void Settings::Start() {
  const PreferenceStore* prefs = DataManager::Prefs();
  // The key's presence decides, not its value: a stored 1 keeps the buttons on a phone that can
  // tilt. No store at all counts as no choice made.
  if (Input::hasAccelerometer() && !(prefs && prefs->HasKey("controls"))) controls = 0;
}

}  // namespace motovia
