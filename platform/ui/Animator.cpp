/*
 * Registers the animator's fields and commands by name, and carries out those commands as plain
 * bookkeeping: Play overwrites the state, SetTrigger the last trigger.
 */
#include "platform/ui/Animator.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void Animator::Describe(TypeBuilder<Animator>& b) {
  b.Field("state", &Animator::state)
      .Field("speed", &Animator::speed)
      .Field("lastTrigger", &Animator::lastTrigger)
      .Field("triggerCounts", &Animator::triggerCounts)
      .Field("enabled", &Animator::enabled)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("Play", &Animator::Play);
}

void Animator::SetTrigger(const std::string& trigger) {
  lastTrigger = trigger;
  // A trigger not seen before is inserted with 0 and then raised to 1.
  ++triggerCounts[trigger];
}

void Animator::Play(const std::string& stateName) { state = stateName; }

int Animator::TriggerCount(const std::string& trigger) const {
  const auto it = triggerCounts.find(trigger);
  return it == triggerCounts.end() ? 0 : it->second;
}

}  // namespace motovia
