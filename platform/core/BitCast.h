// std::bit_cast where the standard library has it, else the compiler's own builtin that
// the library's version is made of (GCC and Clang both have it).
#pragma once

#include <type_traits>
#if __has_include(<bit>)
#include <bit>
#endif

namespace motovia {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To BitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast) && __cpp_lib_bit_cast >= 201806L
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace motovia
