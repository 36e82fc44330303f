// An animation trigger. The game sets triggers and plays states by name; the animator
// keeps what it was told (the state, each trigger's count, the last trigger) for the
// renderer to animate and for reports and tests to read.
#pragma once

#include <map>
#include <string>

#include "platform/core/GameObject.h"

namespace motovia {

template <class T>
class TypeBuilder;

class Animator : public Component {
 public:
  static void Describe(TypeBuilder<Animator>& b);

  std::string state;  // the state playing; data gives the first one
  float speed = 1;
  std::string lastTrigger;
  std::map<std::string, int> triggerCounts;  // times each trigger was set

  void SetTrigger(const std::string& trigger);
  void Play(const std::string& stateName);
  int TriggerCount(const std::string& trigger) const;
};

}  // namespace motovia
