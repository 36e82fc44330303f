// Resumable routines as C++20 coroutines:
//
//   Routine Blink() {
//     for (int i = 0; i < 10; ++i) { Flip(); co_await WaitSeconds(0.1f); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first co_await, then resumes in step 4 of the frame
// in which its wait is over. It ends with its behaviour's object, when the object goes
// inactive, or when stopped.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/Coroutine.h"

namespace motovia {

struct RoutineWait {
  enum class Kind { None, Frame, GameSeconds, RealSeconds };
  Kind kind = Kind::None;
  double until = 0;      // game or unscaled time at which the wait is over
  uint64_t frame = 0;    // for Frame waits: the frame that started waiting
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Gives up ownership of the coroutine frame (to the engine).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
double GameTimeNow();
double RealTimeNow();
uint64_t FrameNow();

struct RoutineAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits until the game clock (scaled time) has moved on by seconds.
inline detail::RoutineAwaiter WaitSeconds(float seconds) {
  return {{RoutineWait::Kind::GameSeconds, detail::GameTimeNow() + seconds, 0}};
}
// Waits unscaled seconds, so it runs on while the game is paused.
inline detail::RoutineAwaiter WaitRealSeconds(float seconds) {
  return {{RoutineWait::Kind::RealSeconds, detail::RealTimeNow() + seconds, 0}};
}
// Waits until the next frame's step 4.
inline detail::RoutineAwaiter WaitFrame() {
  return {{RoutineWait::Kind::Frame, 0, detail::FrameNow()}};
}

// Identifies a started routine for StopRoutine; 0 is none.
using RoutineId = uint64_t;

}  // namespace motovia
