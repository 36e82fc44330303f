/*
 * Passes timed calls, routines and switching on or off to the engine reached through the game
 * object; the behaviour itself stores none of the calls.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Engine.h"

namespace motovia {

void Behaviour::SetEnabled(bool on) { gameObject().engine().SetBehaviourEnabled(*this, on); }

// An interval of -1, as CallLater passes, marks a single call.
void Behaviour::Schedule(float delay, float interval, CallKey key, std::function<void()> fn) {
  gameObject().engine().ScheduleCall(*this, delay, interval, key, std::move(fn));
}

// A null key means all of this behaviour's calls. Otherwise it points to a local of CancelCalls,
// valid only during this call.
void Behaviour::Cancel(const CallKey* key) { gameObject().engine().CancelCalls(*this, key); }

bool Behaviour::HasCall(const CallKey& key) const {
  return gameObject().engine().HasCall(*this, key);
}

RoutineId Behaviour::StartRoutine(Routine routine) {
  return gameObject().engine().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) { gameObject().engine().StopRoutine(id); }

void Behaviour::StopAllRoutines() { gameObject().engine().StopRoutines(this, nullptr); }

}  // namespace motovia
