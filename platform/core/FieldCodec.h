// How each kind of described field is read from scene data and written into reports.
// Object references are written "@path" in data and resolved once the whole scene or
// template copy is built; templates are named by their name.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/CharConv.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonInstances.h"
#include "platform/core/Math.h"

namespace motovia {

using Json = nlohmann::ordered_json;

// A template named in data, checked when the data is loaded.
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

// What the loader knows while it reads one object's fields.
struct LoadContext {
  std::string file;        // the scene or template file, for log lines
  std::string objectPath;  // the object being read
  // Finds "@path" targets once the tree is built; set by the loader.
  std::function<GameObject*(const std::string& path)> resolve;
  std::function<bool(const std::string& name)> templateExists;
  // Reference resolutions, run in order once the tree is built.
  std::vector<std::function<void()>> deferred;
  bool quiet = false;

  // Logs a problem with the data, naming the file and the object.
  void Problem(const std::string& what) const;
};

// Reads the target of "@path" into a handle after the build (logging a missing target).
template <class T>
bool ReadReference(Ref<T>& field, const Json& j, LoadContext& ctx);

template <class V, class Enable = void>
struct FieldCodec;

// Numbers read only when they are of the field's kind and fit it: a number too big for the
// field (2147483648 for an int, 1e300 for a float) is refused like a word where a number
// should be, instead of wrapping round or turning infinite.
template <class N>
bool ReadNumber(N& v, const Json& j) {
  if constexpr (std::is_floating_point_v<N>) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<N>::max()))
      return false;
    v = static_cast<N>(d);
    return true;
  } else if constexpr (std::is_signed_v<N>) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) {
      const uint64_t u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<N>::max())) return false;
      v = static_cast<N>(u);
      return true;
    }
    const int64_t i = j.get<int64_t>();
    if (i < std::numeric_limits<N>::min() || i > std::numeric_limits<N>::max()) return false;
    v = static_cast<N>(i);
    return true;
  } else {
    if (!j.is_number_unsigned()) return false;
    const uint64_t u = j.get<uint64_t>();
    if (u > std::numeric_limits<N>::max()) return false;
    v = static_cast<N>(u);
    return true;
  }
}

#define MOTOVIA_NUMBER_CODEC(TYPE)                                                      \
  template <>                                                                           \
  struct FieldCodec<TYPE> {                                                             \
    static bool Read(TYPE& v, const Json& j, LoadContext&) { return ReadNumber(v, j); } \
    static Json Write(const TYPE& v) { return Json(v); }                                \
  };
MOTOVIA_NUMBER_CODEC(int)
MOTOVIA_NUMBER_CODEC(unsigned)
MOTOVIA_NUMBER_CODEC(int64_t)
MOTOVIA_NUMBER_CODEC(uint64_t)
MOTOVIA_NUMBER_CODEC(float)
MOTOVIA_NUMBER_CODEC(double)
#undef MOTOVIA_NUMBER_CODEC

template <>
struct FieldCodec<bool> {
  static bool Read(bool& v, const Json& j, LoadContext&) {
    if (!j.is_boolean()) return false;
    v = j.get<bool>();
    return true;
  }
  static Json Write(const bool& v) { return Json(v); }
};
template <>
struct FieldCodec<std::string> {
  static bool Read(std::string& v, const Json& j, LoadContext&) {
    if (!j.is_string()) return false;
    v = j.get<std::string>();
    return true;
  }
  static Json Write(const std::string& v) { return Json(v); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(E& v, const Json& j, LoadContext&) {
    int i = 0;
    if (!ReadNumber(i, j)) return false;
    v = static_cast<E>(i);
    return true;
  }
  static Json Write(const E& v) { return Json(static_cast<int>(v)); }
};

template <>
struct FieldCodec<Vector2> {
  static bool Read(Vector2& v, const Json& j, LoadContext&);
  static Json Write(const Vector2& v);
};
template <>
struct FieldCodec<Vector3> {
  static bool Read(Vector3& v, const Json& j, LoadContext&);
  static Json Write(const Vector3& v);
};
// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static bool Read(Color& v, const Json& j, LoadContext&);
  static Json Write(const Color& v);
};
template <>
struct FieldCodec<TemplateRef> {
  static bool Read(TemplateRef& v, const Json& j, LoadContext& ctx);
  static Json Write(const TemplateRef& v) { return v.empty() ? Json(nullptr) : Json(v.name); }
};

template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(Ref<T>& v, const Json& j, LoadContext& ctx) { return ReadReference(v, j, ctx); }
  static Json Write(const Ref<T>& v) {
    if (T* t = v.Get()) return Json("@" + t->transform().Path());
    return Json(nullptr);
  }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static bool Read(std::vector<V>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return false;
    v.clear();
    // Reserve first: deferred references point into the elements.
    v.reserve(j.size());
    for (const Json& item : j) {
      v.emplace_back();
      if (!FieldCodec<V>::Read(v.back(), item, ctx)) return false;
    }
    return true;
  }
  static Json Write(const std::vector<V>& v) {
    Json out = Json::array();
    for (const V& item : v) out.push_back(FieldCodec<V>::Write(item));
    return out;
  }
};

// Fixed-size arrays (a bike's gear limits) read from a JSON array of at most N entries, the
// rest left at zero, and written as one.
template <class V, size_t N>
struct FieldCodec<std::array<V, N>> {
  static bool Read(std::array<V, N>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() > N) return false;
    std::array<V, N> out{};
    for (size_t i = 0; i < j.size(); ++i)
      if (!FieldCodec<V>::Read(out[i], j[i], ctx)) return false;
    v = out;
    return true;
  }
  static Json Write(const std::array<V, N>& v) {
    Json out = Json::array();
    for (const V& item : v) out.push_back(FieldCodec<V>::Write(item));
    return out;
  }
};

// An empty optional is null in data and reports.
template <class V>
struct FieldCodec<std::optional<V>> {
  static bool Read(std::optional<V>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    V value{};
    if (!FieldCodec<V>::Read(value, j, ctx)) return false;
    v = std::move(value);
    return true;
  }
  static Json Write(const std::optional<V>& v) {
    return v ? FieldCodec<V>::Write(*v) : Json(nullptr);
  }
};

// Maps are written as objects keyed by the key's text; in data they are objects too.
template <class K, class V>
struct FieldCodec<std::map<K, V>> {
  static bool Read(std::map<K, V>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return false;
    v.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
      K key{};
      if constexpr (std::is_same_v<K, std::string>) {
        key = it.key();
      } else if constexpr (std::is_integral_v<K>) {
        // A key that is not a whole number of the key's kind refuses the whole map.
        const std::string& text = it.key();
        const auto [end, error] = FromChars(text.data(), text.data() + text.size(), key);
        if (error != std::errc() || end != text.data() + text.size()) return false;
      } else {
        return false;
      }
      if (!FieldCodec<V>::Read(v[key], it.value(), ctx)) return false;
    }
    return true;
  }
  static Json Write(const std::map<K, V>& v) {
    Json out = Json::object();
    for (const auto& [key, value] : v) {
      if constexpr (std::is_same_v<K, std::string>)
        out[key] = FieldCodec<V>::Write(value);
      else
        out[std::to_string(key)] = FieldCodec<V>::Write(value);
    }
    return out;
  }
};

template <class T>
bool ReadReference(Ref<T>& field, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    field.Reset();
    return true;
  }
  if (!j.is_string()) return false;
  std::string text = j.get<std::string>();
  if (text.empty() || text[0] != '@') return false;
  std::string path = text.substr(1);
  std::string where = ctx.objectPath;
  ctx.deferred.push_back([&field, path, where, &ctx] {
    GameObject* target = ctx.resolve ? ctx.resolve(path) : nullptr;
    if (!target) {
      if (!ctx.quiet) ctx.Problem("object " + where + ": no object at reference @" + path);
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      field = Ref<GameObject>(target);
    } else {
      T* component = target->GetComponent<T>();
      if (!component && !ctx.quiet)
        ctx.Problem("object " + where + ": @" + path + " has no component of the wanted type");
      field = Ref<T>(component);
    }
  });
  return true;
}

}  // namespace motovia
