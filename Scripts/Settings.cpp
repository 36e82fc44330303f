#include "Scripts/Settings.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void Settings::Describe(TypeBuilder<Settings>& b) {
  b.Field("debug", &Settings::debug)
      .Field("sound", &Settings::sound)
      .Field("music", &Settings::music)
      .Field("lang", &Settings::lang)
      .Field("controls", &Settings::controls)
      .Field("manualTransmission", &Settings::manualTransmission)
      .Field("customBts", &Settings::customBts);
}

}  // namespace motovia
