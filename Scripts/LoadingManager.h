// The loading overlay: a full-screen panel with a turning spinner, shown over the scene
// being left while the next one loads, and before a full-screen advertisement. The first
// LoadingManager of the run is kept across scenes and is the one everybody uses.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;

class LoadingManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<LoadingManager>& b);

  // Kept for the whole run: the first LoadingManager made.
  static inline Ref<LoadingManager> instance;
  TemplateRef loadingScreen;           // set in the scene; holds the image "imgLoading"
  Ref<GameObject> loadingObjInstance;  // the live overlay, if any

  void Awake() override;
  void Update() override;

  // Shows the overlay under the scene's "Canvas" unless one is live, and takes it away
  // after timeToDestroy seconds of game time (or with the scene, whichever comes first).
  void CreateLoadingScreen(float timeToDestroy);
  void DestroyLoadingScreen();

  // Degrees per second the spinner turns about z; negative is clockwise.
  static constexpr float kSpinnerSpeed = -300;
};

}  // namespace motovia
