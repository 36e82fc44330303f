// Simple animations of labels: a title that shrinks into place (fadeIn), a floating text
// that grows and then removes itself (fadeOut), and the flashing of an object. Whoever
// creates a label chooses its effect by setting the flags right after creating it, before
// the label's first frame.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace motovia {

template <class T>
class TypeBuilder;

class TxtAnimate : public Behaviour {
 public:
  static void Describe(TypeBuilder<TxtAnimate>& b);

  float animSpeed = 0;         // scale units per second
  float customStartScale = 0;  // 0: the effect's own start
  float customFinalScale = 0;  // 0: the effect's own end
  bool fadeIn = false;
  bool fadeOut = false;
  Vector3 startScale{0, 0, 0};

  // Class-wide: one flash at a time, run by the most recently created TxtAnimate.
  static inline Ref<GameObject> flashObj;
  static inline float flashCountdown = 0;
  static inline float txtFlashTime = 0;
  static inline Ref<TxtAnimate> instance;

  void Awake() override;
  void Start() override;
  void Update() override;

  // Toggles obj flashTime times, one toggle every 0.1 s.
  static void FlashText(GameObject& obj, float flashTime);
  static void CreateSelfInstance();

 private:
  void SetStartSize();
  void Animate();
  void FadeIn(float x, float y, float z);
  void FadeOut(float x, float y, float z);
  void Flash();
};

}  // namespace motovia
