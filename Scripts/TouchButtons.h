// The race's touch buttons on a machine with a keyboard: they cover the rider's hands, the
// dials and a mirror, so while the keys drive they are hidden, and on a desktop without a
// touch screen they are hidden from the start; the first touch or click on the race view
// brings them back (a mouse player can still use them). Sits on a see-through backdrop
// behind the race's canvas, which takes the touches nothing else does; a phone never
// presses a key, so there the buttons never hide.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEvents.h"

namespace motovia {

template <class T>
class TypeBuilder;

class TouchButtons : public Behaviour, public PointerDownHandler {
 public:
  static void Describe(TypeBuilder<TouchButtons>& b);

  // The sibling objects holding the buttons.
  std::vector<std::string> groups;
  bool hidden = false;

  void Start() override;
  void Update() override;
  void OnPointerDown(const PointerEventData& event) override;
  // Shows or hides the buttons; the layout editor shows them, since they are what it moves.
  void Show(bool show);

 private:
  // What Show(false) switched off, to switch back on.
  std::vector<Ref<Component>> switchedOff_;
};

}  // namespace motovia
