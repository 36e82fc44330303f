// A part of the engine that a layer above the core brings to every engine (the input state,
// the user interface, the sound device). The core runs its services at fixed points of the
// frame without knowing what they are, so it never includes the layers that build on it.
#pragma once

namespace motovia {

class GameObject;

class EngineService {
 public:
  virtual ~EngineService() = default;
  // Step 1 of every frame, in the order the services were added.
  virtual void BeginFrame() {}
  // After step 6 of every frame, with the real frame time.
  virtual void EndFrame(float /*unscaledDeltaTime*/) {}
  // The object is going away: forget anything held about it.
  virtual void OnObjectDestroyed(GameObject& /*object*/) {}
};

}  // namespace motovia
