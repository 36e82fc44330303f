// Plays a parsed input script into an engine, between frames: each event is applied just
// before the first frame whose unscaled time reaches the event's time. Pointer actions aim
// at the centre of the named element and only go ahead when what the pointer would hit
// there is that element, one of its children or one of its parents; otherwise a log line
// says why and nothing happens, as a finger on a hidden or covered button does nothing.
// Pointers are fingers (ids from 1), one per press, tap or drag.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Script.h"

namespace motovia {

class Engine;
class GameObject;

class InputState;

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

  // Applies every event not yet applied whose time is at or before frameTime, in order.
  // Returns false when one of them was quit: the coming frame is the run's last, as with
  // --seconds, so a tap at the quit's time still lands. Events after the quit stay unapplied.
  bool ApplyDue(Engine& engine, double frameTime);

  bool hasQuit() const;  // whether the script ends the run itself
  // What the script's input needs of the device, told before the first frame: fingers
  // (press, tap, drag) need a touch screen and a tilt something to tilt, so a script plays
  // the same in a window on a desktop that has neither.
  void DeclareDevices(InputState& input) const;
  size_t applied() const { return next_; }

 private:
  struct HeldPointer {
    int id;
    Vector2 position;
  };
  void Apply(Engine& engine, const ScriptEvent& event);
  // The active element the event names; null (and a log line) when it is missing or inactive.
  GameObject* FindElement(Engine& engine, const ScriptEvent& event) const;
  // The centre of the event's element when a pointer there would reach it; else a log line.
  std::optional<Vector2> Aim(Engine& engine, const ScriptEvent& event) const;
  void TypeInto(Engine& engine, const ScriptEvent& event) const;

  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  std::map<std::string, HeldPointer, std::less<>> held_;  // by element name, press to release
  int nextPointerId_ = 1;
};

}  // namespace motovia
