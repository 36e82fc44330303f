// Enumerations that data writes by name ("MiddleCenter", "integer"); numbers are read too.
// Reports write the name, so they read the same as the data.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace motovia {

// Names: an array of string_view, indexed by the enumeration's values 0, 1, ...
template <class E, const auto& Names>
struct NamedEnumCodec {
  static bool Read(E& v, const Json& j, LoadContext&) {
    if (j.is_number_integer()) {
      const auto i = j.get<long long>();
      if (i < 0 || static_cast<size_t>(i) >= Names.size()) return false;
      v = static_cast<E>(i);
      return true;
    }
    if (!j.is_string()) return false;
    const std::string text = j.get<std::string>();
    for (size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == text) {
        v = static_cast<E>(i);
        return true;
      }
    return false;
  }
  static Json Write(const E& v) {
    const auto i = static_cast<size_t>(v);
    return i < Names.size() ? Json(std::string(Names[i])) : Json(static_cast<int>(v));
  }
};

}  // namespace motovia
