// Routes pointer events and typed text to the user-interface elements of every canvas,
// and answers where elements are on the screen. Owned by the engine; step 1 of each frame
// calls ProcessInput.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace motovia {

class Engine;
class InputField;

// A rectangle in screen pixels, origin bottom left, y up.
struct ScreenRect {
  Vector2 min{0, 0};
  Vector2 max{0, 0};
  Vector2 center() const { return (min + max) * 0.5f; }
  Vector2 size() const { return max - min; }
  bool Contains(Vector2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

class UiSystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // Step 1: delivers this frame's pointer events and typed text.
  void ProcessInput(std::vector<PointerInput> events, std::string typed);
  // Forgets pointers and focus held by an object that is going away.
  void OnObjectDestroyed(GameObject& object);

  // Where an element under a canvas is on the screen; empty when it is not under one.
  std::optional<ScreenRect> ScreenRectOf(const GameObject& element) const;
  // The topmost active element that takes pointers at a screen point, or null.
  GameObject* TopmostAt(Vector2 screenPoint) const;
  InputField* focusedField() const;

 private:
  struct Impl;
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace motovia
