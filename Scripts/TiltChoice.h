// The tilt button of the first-ride steering question. On a machine without an
// accelerometer tilting cannot steer, so the choice is offered greyed out and does nothing.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class TiltChoice : public Behaviour {
 public:
  static void Describe(TypeBuilder<TiltChoice>& b);
  void Start() override;
};

}  // namespace motovia
