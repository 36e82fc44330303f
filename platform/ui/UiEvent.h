// Events of user-interface elements (a button's click, a slider's new value): listeners
// added in code, and persistent calls that come from data and name a method that the
// target's component type describes:
//   "onClick": [ { "target": "@Canvas", "call": "Game.Continue" },
//                { "target": "@Canvas/txtTitle", "call": "Animator.SetTrigger", "arg": "Pop" } ]
// A persistent call of an event with a value and without "arg" receives the event's value.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace motovia {

struct PersistentCall {
  Ref<GameObject> target;  // resolved once the scene or template copy is built
  std::string call;        // "TypeName.Method"
  Json arg;                // null when the data gives none
};

// Calls the method on the target's component of the named type, with the call's own
// argument or else eventValue; logs and does nothing when the target, type or method is
// missing.
void InvokePersistentCall(const PersistentCall& call, const Json& eventValue);

template <class... Args>
class UiEvent {
  static_assert(sizeof...(Args) <= 1, "a user-interface event carries at most one value");

 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = size_t;

  // Persistent calls run first, in data order, then listeners in the order they were added.
  void Invoke(Args... args) {
    Json value;
    if constexpr (sizeof...(Args) == 1)
      ((value = FieldCodec<std::remove_cvref_t<Args>>::Write(args)), ...);
    // Copies: a call may add or remove listeners, or load new calls into this event.
    const std::vector<PersistentCall> calls = persistentCalls;
    for (const PersistentCall& call : calls) InvokePersistentCall(call, value);
    const std::vector<std::pair<ListenerId, Listener>> listeners = listeners_;
    for (const auto& entry : listeners) entry.second(args...);
  }

  ListenerId AddListener(Listener listener) {
    listeners_.emplace_back(++lastId_, std::move(listener));
    return lastId_;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  std::vector<PersistentCall> persistentCalls;

 private:
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  ListenerId lastId_ = 0;
};

// { "target": "@path", "call": "Type.Method", "arg": value }; the type and method are
// checked against the registry when the data is read.
template <>
struct FieldCodec<PersistentCall> {
  static bool Read(PersistentCall& v, const Json& j, LoadContext& ctx);
  static Json Write(const PersistentCall& v);
};

// An event reads and writes as the list of its persistent calls.
template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
  static bool Read(UiEvent<Args...>& v, const Json& j, LoadContext& ctx) {
    return FieldCodec<std::vector<PersistentCall>>::Read(v.persistentCalls, j, ctx);
  }
  static Json Write(const UiEvent<Args...>& v) {
    return FieldCodec<std::vector<PersistentCall>>::Write(v.persistentCalls);
  }
};

}  // namespace motovia
