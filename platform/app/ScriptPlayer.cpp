/*
 * Feeds due script events to the engine as input. ApplyDue walks the time-ordered list with next_
 * and hands each event to Apply, which pushes pointer events, sets keys or tilt, or types text.
 * New pointers first go through Aim, which finds the element and checks what lies at its centre. A
 * press leaves its pointer in held_, where later drags and the release find it. An event that
 * cannot be carried out is logged and dropped, and the run goes on.
 */
#include "platform/app/ScriptPlayer.h"

#include <functional>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

namespace {

void Say(const ScriptEvent& event, const std::string& what) {
  std::string line =
      "script line " + std::to_string(event.line) + ": " + std::string(ActionName(event.action));
  if (!event.element.empty()) line += " " + event.element;
  Debug::Log(line + ": " + what);
}

// Any object by name or root-down path, active or not, depth first over the roots.
GameObject* FindEvenInactive(const Engine& engine, const std::string& name) {
  // A std::function because the lambda calls itself by name.
  std::function<GameObject*(GameObject&)> search = [&](GameObject& o) -> GameObject* {
    if (o.name() == name || o.transform().Path() == name) return &o;
    for (Transform* child : o.transform().children())
      if (GameObject* found = search(child->gameObject())) return found;
    return nullptr;
  };
  for (GameObject* root : engine.roots())
    if (GameObject* found = search(*root)) return found;
  return nullptr;
}

}  // namespace

bool ScriptPlayer::hasQuit() const {
  for (const ScriptEvent& e : events_)
    if (e.action == ScriptAction::Quit) return true;
  return false;
}

void ScriptPlayer::DeclareDevices(InputState& input) const {
  for (const ScriptEvent& e : events_) {
    // Release is not listed, since it does nothing without an earlier press.
    if (e.action == ScriptAction::Press || e.action == ScriptAction::Tap ||
        e.action == ScriptAction::Drag)
      input.SetHasTouchScreen(true);
    if (e.action == ScriptAction::Tilt) input.SetTiltStandIn(true);
  }
}

bool ScriptPlayer::ApplyDue(Engine& engine, double frameTime) {
  // Stopping at the first later event is enough because the parser keeps times in order. With
  // frames at 0 and 0.5, an event at 0.3 is applied before the second.
  while (next_ < events_.size() && events_[next_].time <= frameTime) {
    // next_ moves on before the event is carried out, so a failed event is not tried again and
    // applied() counts the quit too.
    const ScriptEvent& event = events_[next_++];
    if (event.action == ScriptAction::Quit) return false;
    Apply(engine, event);
  }
  return true;
}

GameObject* ScriptPlayer::FindElement(Engine& engine, const ScriptEvent& event) const {
  if (GameObject* element = engine.FindObject(event.element)) return element;
  Say(event, FindEvenInactive(engine, event.element) ? "the element is inactive"
                                                     : "no element of that name");
  return nullptr;
}

std::optional<Vector2> ScriptPlayer::Aim(Engine& engine, const ScriptEvent& event) const {
  GameObject* element = FindElement(engine, event);
  if (!element) return std::nullopt;
  const std::optional<ScreenRect> rect = engine.service<UiSystem>().ScreenRectOf(*element);
  if (!rect) {
    Say(event, "the element is not on a canvas");
    return std::nullopt;
  }
  const Vector2 centre = rect->center();
  const GameObject* hit = engine.service<UiSystem>().TopmostAt(centre);
  if (!hit) {
    Say(event, "nothing at its centre takes pointers");
    return std::nullopt;
  }
  // A child that takes the pointer is part of the element; a parent that takes it is what
  // a finger on an element that takes no pointers (a button's label) really touches.
  const Transform& at = hit->transform();
  // An unrelated object passes neither test, and its path in the log tells the script's writer
  // what lies on top.
  if (!at.IsChildOf(element->transform()) && !element->transform().IsChildOf(at)) {
    Say(event, "covered by " + at.Path());
    return std::nullopt;
  }
  return centre;
}

// No pointer is aimed here, so a field that is covered but active can still receive text.
void ScriptPlayer::TypeInto(Engine& engine, const ScriptEvent& event) const {
  GameObject* element = FindElement(engine, event);
  if (!element) return;
  InputField* field = element->GetComponent<InputField>();
  if (!field)
    Say(event, "the element has no input field");
  else if (!field->SetTextAsTyped(event.text))
    Say(event, "the input field takes no text now");
}

void ScriptPlayer::Apply(Engine& engine, const ScriptEvent& event) {
  InputState& input = engine.service<InputState>();
  switch (event.action) {
    case ScriptAction::Press: {
      // A second press would start a finger that no release could lift, as held_ keeps one pointer
      // for each name. The key is the name as written, so press and release must spell it alike.
      if (held_.contains(event.element)) {
        Say(event, "already pressed");
        return;
      }
      if (auto at = Aim(engine, event)) {
        const HeldPointer pointer{nextPointerId_++, *at};
        input.PushPointer({pointer.id, PointerAction::Down, pointer.position});
        held_.emplace(event.element, pointer);
      }
      return;
    }
    // Works from the stored pointer without aiming again, so the finger comes up even if the
    // element has since been hidden or covered.
    case ScriptAction::Release: {
      auto it = held_.find(event.element);
      if (it == held_.end()) {
        Say(event, "not pressed");
        return;
      }
      // Wherever the finger is now: the element decides what a release away from it means.
      input.PushPointer({it->second.id, PointerAction::Up, it->second.position});
      held_.erase(it);
      return;
    }
    case ScriptAction::Tap:
      if (auto at = Aim(engine, event)) {
        const int id = nextPointerId_++;
        input.PushPointer({id, PointerAction::Down, *at});
        input.PushPointer({id, PointerAction::Up, *at});
      }
      return;
    case ScriptAction::Drag: {
      // A held pointer moves and stays down; otherwise the drag is a whole gesture.
      if (auto it = held_.find(event.element); it != held_.end()) {
        // Drags add up: a press at (100, 50), then drags of 40 -12 and 10 0, leave the finger at
        // (150, 38).
        it->second.position += event.drag;
        input.PushPointer({it->second.id, PointerAction::Move, it->second.position});
        return;
      }
      // Only the start is aimed; the gesture may end over anything.
      if (auto at = Aim(engine, event)) {
        const int id = nextPointerId_++;
        input.PushPointer({id, PointerAction::Down, *at});
        input.PushPointer({id, PointerAction::Move, *at + event.drag});
        input.PushPointer({id, PointerAction::Up, *at + event.drag});
      }
      return;
    }
    case ScriptAction::KeyDown:
    case ScriptAction::KeyUp:
      input.SetKey(event.key, event.action == ScriptAction::KeyDown);
      return;
    case ScriptAction::Tilt: {
      // Starts from the present acceleration so that y and z keep their values.
      Vector3 g = input.acceleration();
      g.x = event.tilt;
      input.SetAcceleration(g);
      input.SetHasAccelerometer(true);
      return;
    }
    case ScriptAction::Type:
      TypeInto(engine, event);
      return;
    // ApplyDue returns on a quit before calling Apply, so there is nothing to do here.
    case ScriptAction::Quit:
      return;
  }
}

}  // namespace motovia
