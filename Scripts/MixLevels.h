// Binds the volume slider to the sound-effects level of the mixer ("sfxVol", in decibels,
// -80 silent). The race's pause moves that slider to -80 and the resume back to 0.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class MixLevels : public Behaviour {
 public:
  static void Describe(TypeBuilder<MixLevels>& b);

  std::string masterMixer = "master";  // scene
  Ref<GameObject> slider;              // the scene object "Slider"

  void Start() override;
  void SetSfxLvl(float sfxLvl);
};

}  // namespace motovia
