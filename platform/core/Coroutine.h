// The coroutine library under one name, motovia::co. Standard libraries that predate C++20's
// <coroutine> keep the same types in <experimental/coroutine>; the compiler's coroutine
// support is the same either way.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace motovia::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace motovia::co
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace motovia::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace motovia::co
#else
#error "no coroutine library"
#endif
