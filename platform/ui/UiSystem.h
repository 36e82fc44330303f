// Routes pointer events and typed text to the user-interface elements of every canvas,
// and answers where elements are on the screen. Owned by the engine; step 1 of each frame
// calls ProcessInput (as a service of the engine, after the input state has taken in).
//
// Routing: each event finds the topmost element under the pointer that takes pointers
// (an enabled image or label marked raycastTarget, or any enabled component with a pointer
// handler). Layers (root canvases and inner ones with overrideSorting, see Canvas) stack
// by sortOrder, then by creation; within one, children lie over their parent and later
// siblings over earlier ones; inactive objects, disabled components and content outside a
// scroll view's viewport are never hit. A modal layer takes every pointer that reaches it:
// where none of its elements is hit, the layer's own object is, and nothing under it is.
// From the hit, the event walks up the parents, within the hit's layer, to the first
// object with an active handler for it and goes to every such handler on that object:
//   Down    to that handler's object;
//   Up      to the object that got the Down, wherever the pointer is;
//   Click   when released over the click handler it went down on, with no drag begun;
//   Enter/Exit as the pointer comes over and leaves an object or its children, and Exit
//           too when a finger (any pointer but kMousePointerId) is lifted;
//   Drag    once a pressed pointer moves kDragThresholdPixels: BeginDrag, Drag on every
//           move, EndDrag on release. A drag that begins on another object than the one
//           pressed (a list dragged from one of its buttons) lifts that press at once.
// A press anywhere but on the focused input field ends its edit.
//
// Key focus: one button or toggle that the keys and a gamepad move between and press.
// Its ring is drawn only while the keys are in use: a pointer press hides it again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/UiGeometry.h"

namespace motovia {

class Engine;
class Canvas;
class InputField;
class Selectable;

// The order a reader takes the rectangles in: rows from the top of the screen down, each
// left to right. A rectangle belongs to the row of the first one (taken from the top)
// whose height spans its centre, so a tall button beside two short ones reads as one row.
std::vector<size_t> ReadingOrder(const std::vector<ScreenRect>& rects);

class UiSystem : public EngineService {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // Step 1: delivers this frame's pointer events, then typed text and the Backspace and
  // Return keys to the focused field.
  void ProcessInput(std::vector<PointerInput> events, std::string typed);
  // The same with what the engine's input state took in this frame (it runs first).
  void BeginFrame() override;
  // Forgets pointers and focus held by an object that is going away.
  void OnObjectDestroyed(GameObject& object) override;

  // How much larger than its own size every canvas label is drawn, as the player asks
  // (1, 1.25 or 1.5): as much as its rectangle holds, never smaller than its own size (see
  // FittedTextScale).
  float textScale = 1;

  // Where an element under a canvas is on the screen; empty when it is not under one.
  std::optional<ScreenRect> ScreenRectOf(const GameObject& element) const;
  // The topmost active element that takes pointers at a screen point, or null.
  GameObject* TopmostAt(Vector2 screenPoint) const;

  // --- layers: the order the screen is drawn and hit in ---
  // The shown layers (active and enabled), the first drawn first.
  std::vector<Canvas*> LayersBottomFirst() const;
  // The same into a list of the caller's, which keeps its room from frame to frame.
  void LayersBottomFirst(std::vector<Canvas*>& out) const;
  // The topmost shown modal layer (an open popup), or null: the screen under it takes no
  // pointers, and the game's own keys ask this before they act on it.
  Canvas* TopModal() const;
  // Whether the element lies in a layer under the topmost modal one, out of reach.
  bool IsUnderModal(const GameObject& element) const;
  // The elements those layers draw, in order, are ElementsInDrawOrder (UiDrawOrder.h).

  // --- focus: the input field that typed text goes to ---
  InputField* focusedField() const;
  // Ends the present field's edit (onEndEdit) and focuses this one.
  void Focus(InputField& field);
  // Ends the focused field's edit, firing its onEndEdit.
  void ClearFocus();
  // Drops the focus without an event.
  void ReleaseFocus();

  // --- key focus: the button or toggle that Return presses ---
  Selectable* keyFocus() const;
  // Focuses an element for the keys (null: none); its ring shows while keyFocusShown,
  // which stays set when the element goes away, until a pointer press.
  void SetKeyFocus(Selectable* element);
  bool keyFocusShown() const;
  void ShowKeyFocus(bool shown);
  // The buttons and toggles under root that a key can press now (active, enabled,
  // interactable, on a canvas and not wholly above or below the screen), in the order of
  // the tree.
  std::vector<Selectable*> FocusablesUnder(GameObject& root) const;
  // Presses the element as a click on it would: its click handlers run.
  void Submit(Selectable& element);

  // --- used by Canvas: the canvases that pointers can reach ---
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

 private:
  struct Impl;
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

// The current engine's topmost modal layer, or null when none is open (or no engine runs).
Canvas* TopModalLayer();

}  // namespace motovia
