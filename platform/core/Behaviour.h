// Components with a lifecycle. The engine calls, for each behaviour:
//   Awake      once, when its object is first active (at once for Instantiate and AddComponent,
//              after the whole tree is built and its references resolved for scene loads);
//   OnEnable   after Awake and whenever the object or the behaviour is switched back on;
//   Start      once, in step 2 of the first frame in which it is active and enabled;
//   Update     every frame in step 3 while active and enabled, in creation order;
//   OnTriggerEnter(other) in step 5 when its collider begins to overlap another;
//   OnDisable  when switched off; OnDestroy in step 6 of the frame of its destruction.
// Timed calls and routines belong to the behaviour and end with its object.
#pragma once

#include <array>
#include <cstring>
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace motovia {

// Identifies a member function for cancelling timed calls by the function they call.
struct CallKey {
  std::array<unsigned char, 2 * sizeof(void*)> bytes{};
  bool operator==(const CallKey&) const = default;

  template <class T>
  static CallKey Of(void (T::*fn)()) {
    static_assert(sizeof(fn) <= sizeof(bytes));
    CallKey key;
    std::memcpy(key.bytes.data(), &fn, sizeof(fn));
    return key;
  }
};

class Behaviour : public Component {
 public:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnTriggerEnter(GameObject& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Switches the behaviour on or off (OnEnable / OnDisable follow when the object is active).
  void SetEnabled(bool on);

  // Calls fn once after delay seconds of game time (0: in step 4 of this frame).
  template <class T>
  void CallLater(float delay, void (T::*fn)()) {
    T* self = Self<T>();
    Schedule(delay, -1, CallKey::Of(fn), [self, fn] { (self->*fn)(); });
  }
  // Calls fn after delay, then every interval seconds of game time until cancelled.
  template <class T>
  void CallEvery(float delay, float interval, void (T::*fn)()) {
    T* self = Self<T>();
    Schedule(delay, interval, CallKey::Of(fn), [self, fn] { (self->*fn)(); });
  }
  // Cancels this behaviour's pending calls of fn, or all of them.
  template <class T>
  void CancelCalls(void (T::*fn)()) {
    const CallKey key = CallKey::Of(fn);
    Cancel(&key);
  }
  void CancelCalls() { Cancel(nullptr); }
  template <class T>
  bool IsCalling(void (T::*fn)()) const {
    return HasCall(CallKey::Of(fn));
  }

  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 private:
  friend class Engine;
  template <class T>
  T* Self() {
    static_assert(std::is_base_of_v<Behaviour, T>);
    T* self = dynamic_cast<T*>(this);
    assert(self && "timed call of a member of another class");
    return self;
  }
  void Schedule(float delay, float interval, CallKey key, std::function<void()> fn);
  void Cancel(const CallKey* key);
  bool HasCall(const CallKey& key) const;

  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // OnEnable sent and OnDisable not yet
};

}  // namespace motovia
