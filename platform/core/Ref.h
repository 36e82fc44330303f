// Weak handles to scene objects and their components. A handle reads as empty once its
// object has been destroyed (at the end of the frame that destroyed it), so code may keep
// handles across frames where it must never keep raw pointers.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace motovia {

class GameObject;
class Component;

// Slot index and generation of a live object. Generations come from one counter for the
// whole program, so a handle never matches an object of another engine or a reused slot.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no object
  bool operator==(const ObjectId&) const = default;
};

namespace detail {
// The live generation of each slot of the current engine; set by the engine.
inline const std::vector<uint32_t>* liveGenerations = nullptr;

inline bool IsAlive(ObjectId id) {
  return id.generation != 0 && liveGenerations != nullptr && id.index < liveGenerations->size() &&
         (*liveGenerations)[id.index] == id.generation;
}
ObjectId IdOf(const GameObject& object);
ObjectId IdOf(const Component& component);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // From a live object or component (or null).
  Ref(T* target) : id_(target ? detail::IdOf(*target) : ObjectId{}), target_(target) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  // The target, or null once it has been destroyed.
  T* Get() const { return detail::IsAlive(id_) ? target_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing an empty handle");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }
  ObjectId id() const { return id_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  ObjectId id_;
  T* target_ = nullptr;
};

}  // namespace motovia
