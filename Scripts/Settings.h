// The settings record: one live instance on the kept "Settings" object, found by whoever
// needs it (Settings::Live()) rather than held. Four of its fields and the button layout are
// kept in the preference store by DataManager.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace motovia {

template <class T>
class TypeBuilder;
class PreferenceStore;

class Settings : public Behaviour {
 public:
  static void Describe(TypeBuilder<Settings>& b);

  bool debug = false;
  bool sound = true;
  bool music = true;
  int lang = 1;      // 1 Portuguese, 0 English; every run starts in Portuguese
  int controls = 1;  // 1 on-screen buttons, 0 tilting the phone
  bool manualTransmission = false;
  bool customBts = false;  // the race buttons have the player's own layout
  // Tilt steering: the reading (in g) that counts as upright, and how strongly the rest
  // steers. At 0 and 1 the tilt steers as it always has. Kept in the preference store.
  float tiltNeutral = 0;
  float tiltSensitivity = 1;
  static constexpr float kTiltNeutralLimit = 1;
  static constexpr float kTiltSensitivityMin = 0.5f;
  static constexpr float kTiltSensitivityMax = 2;
  int quality = 2;  // picture quality: 0 low, 1 medium, 2 high
  int fpsCap = 0;   // frames a second at most: 30, 60 or 0 for none
  // The player's levels, in per cent, under the sound and music switches (which still turn
  // each off whatever its level), and the size of every text: 100, 125 or 150 per cent.
  // Kept in the preference store under the same names.
  int musicVolume = 100;
  int sfxVolume = 100;
  int textSize = 100;
  static constexpr int kTextSizes[] = {100, 125, 150};
  static inline Ref<Settings> instance;  // the record CreateSelfInstance made

  // Makes the "Settings" object with a fresh record, kept across scenes, unless one is live.
  static void CreateSelfInstance();
  // The live record: instance, else any Settings in the scene; null when there is none.
  static Settings* Live();

  // The accelerometer's x reading as the steering sees it: from the calibrated upright,
  // scaled by the sensitivity.
  float SteeringTilt(float readingX) const { return (readingX - tiltNeutral) * tiltSensitivity; }

  // The tilt calibration's own preference keys; a stored value that is not a number or out
  // of range is ignored (one log line) and the present value kept.
  static constexpr const char* kTiltNeutralKey = "tiltNeutral";
  static constexpr const char* kTiltSensitivityKey = "tiltSensitivity";
  void LoadTiltPrefs(const PreferenceStore& prefs);
  void SaveTiltPrefs(PreferenceStore& prefs) const;
  // Hands the picture quality and frame cap to the renderer; the command line's choice
  // wins over the record's for the run.
  void ApplyQuality() const;
  // Hands the two levels to the sound and the text size to the interface.
  void ApplyVolumes() const;
  void ApplyTextSize() const;
  // The levels and the text size from the store: a value out of 0..100 (or not one of the
  // three sizes) is passed over with one log line and the present value kept.
  void LoadLevelPrefs(const PreferenceStore& prefs);
  void SaveLevelPrefs(PreferenceStore& prefs) const;

  void Awake() override;
  // A device with an accelerometer steers by tilting until the player has chosen otherwise.
  void Start() override;
};

}  // namespace motovia
