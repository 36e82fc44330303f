// The settings record: one live instance on the kept "Settings" object, found by whoever
// needs it (FindComponent<Settings>()) rather than held.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class Settings : public Behaviour {
 public:
  static void Describe(TypeBuilder<Settings>& b);

  bool debug = false;
  bool sound = true;
  bool music = true;
  int lang = 1;          // 1 Portuguese, 0 English
  int controls = 1;      // 1 on-screen buttons, 0 tilting the phone
  bool manualTransmission = false;
  bool customBts = false;  // the race buttons have a custom layout
};

}  // namespace motovia
