/*
 * Reads vectors, colours and template names from JSON, writes the first two back as arrays, and
 * logs data problems. A value of the wrong shape makes Read return false without a log line. A
 * template name that cannot be found is logged instead and still counts as read.
 */
#include "platform/core/FieldCodec.h"

#include <cstdio>

#include "platform/core/Debug.h"

namespace motovia {

void LoadContext::Problem(const std::string& what) const {
  if (quiet) return;
  Debug::Log(file + ": " + what);
}

namespace {
// Needs exactly count numbers, each finite and within float range. Entries are stored as they
// pass, so a failure can leave out partly filled.
bool ReadFloats(const Json& j, float* out, size_t count) {
  if (!j.is_array() || j.size() != count) return false;
  for (size_t i = 0; i < count; ++i)
    if (!ReadNumber(out[i], j[i])) return false;
  return true;
}
}  // namespace

bool FieldCodec<Vector2>::Read(Vector2& v, const Json& j, LoadContext&) {
  return ReadFloats(j, &v.x, 2);
}
Json FieldCodec<Vector2>::Write(const Vector2& v) { return Json::array({v.x, v.y}); }

bool FieldCodec<Vector3>::Read(Vector3& v, const Json& j, LoadContext&) {
  return ReadFloats(j, &v.x, 3);
}
Json FieldCodec<Vector3>::Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }

bool FieldCodec<Color>::Read(Color& v, const Json& j, LoadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length picks the form, and every pair must match: "#ff8000" gives 255, 128, 0 and keeps
    // alpha at 255.
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!ok) return false;
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return true;
  }
  float c[4] = {1, 1, 1, 1};
  if (j.is_array() && j.size() == 3 && ReadFloats(j, c, 3)) {
    v = {c[0], c[1], c[2], 1};
    return true;
  }
  if (!ReadFloats(j, c, 4)) return false;
  v = {c[0], c[1], c[2], c[3]};
  return true;
}
Json FieldCodec<Color>::Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }

bool FieldCodec<TemplateRef>::Read(TemplateRef& v, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v = {};
    return true;
  }
  if (!j.is_string()) return false;
  v.name = j.get<std::string>();
  // Without a templateExists callback the name is taken unchecked.
  if (ctx.templateExists && !ctx.templateExists(v.name))
    ctx.Problem("object " + ctx.objectPath + ": no template named \"" + v.name + "\"");
  return true;
}

}  // namespace motovia
