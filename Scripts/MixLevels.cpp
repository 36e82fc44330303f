/*
 * Hands the value of the scene object "Slider" to the mixer's "sfxVol" as the scene starts, and
 * passes on each later level given to SetSfxLvl.
 */
#include "Scripts/MixLevels.h"

#include "platform/audio/AudioDevice.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Slider.h"

namespace motovia {

void MixLevels::Describe(TypeBuilder<MixLevels>& b) {
  b.Field("masterMixer", &MixLevels::masterMixer)
      .Field("slider", &MixLevels::slider)
      .Method("SetSfxLvl", &MixLevels::SetSfxLvl);
}

void MixLevels::Start() {
  slider = FindObject("Slider");
  const Slider* control = slider ? slider->GetComponent<Slider>() : nullptr;
  if (!control) {
    Debug::Log("MixLevels: no \"Slider\" with a slider in the scene");
    return;
  }
  // The mixer takes the slider's starting value here; a missing slider leaves the level untouched.
  SetSfxLvl(control->value);
}

void MixLevels::SetSfxLvl(float sfxLvl) { AudioMixer::SetFloat("sfxVol", sfxLvl); }

}  // namespace motovia
