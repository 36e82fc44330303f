/*
 * Turns the state of an engine into one JSON object and writes it as text. BuildReport takes the
 * clocks and registered statics from process-wide state and the rest from the engine, then walks
 * the object trees from their roots. The draw order is gathered before that walk, because each
 * object looks up its own place in it. Values read from objects, components and statics pass
 * through Shortened on their way in. A trace line and the report file share this path and differ
 * only in the indent given to ReportText.
 */
#include "platform/app/Report.h"

#include <cxxabi.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/CharConv.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiDrawOrder.h"

namespace motovia {

namespace {

// Floats reach the JSON as doubles and would print as 0.10000000149011612; a double that is
// exactly some float is written as the shortest text that reads back as that float.
void ShortenFloats(Json& j) {
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // Narrowing a double beyond float range is undefined, so such values stay as they are, as do
    // infinities and NaN.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return;
    const float f = static_cast<float>(d);
    // A double with more precision than a float keeps all its digits: 0.1 held as a double differs
    // from 0.1f and is left alone.
    if (static_cast<double>(f) != d) return;
    char text[32];
    auto written = ToChars(text, text + sizeof text, f);
    double shortest = d;
    FromChars(text, written.ptr, shortest);
    // For 0.1f the text is "0.1", and the double read back from it prints as 0.1.
    j = shortest;
  } else if (j.is_structured()) {
    for (Json& item : j) ShortenFloats(item);
  }
}

Json Shortened(Json j) {
  ShortenFloats(j);
  return j;
}

std::string CppTypeName(const Component& component) {
  const char* mangled = typeid(component).name();
  int status = 0;
  // The demangler allocates its result with malloc, so free has to release it. On failure the
  // pointer is null and the mangled name is returned instead.
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

Json ComponentState(const Component& component) {
  Json out = Json::object();
  const TypeDesc* type = component.type();
  // A component that carries no description of its own may still have one registered under its C++
  // type.
  if (!type) type = TypeRegistry::Global().Find(std::type_index(typeid(component)));
  if (!type) {
    out["type"] = CppTypeName(component);
    return out;
  }
  out["type"] = type->name;
  for (const FieldDesc& field : type->fields) out[field.name] = Shortened(field.write(component));
  return out;
}

// Where the interface was drawn, and in which order.
struct Layout {
  std::unordered_map<const GameObject*, int> drawOrder;
  float screenHeight = 0;
};

void AddObjects(const GameObject& object, const Layout& layout, Json& out) {
  const Transform& t = object.transform();
  Json entry = Json::object();
  entry["path"] = t.Path();
  entry["name"] = object.name();
  entry["active"] = object.activeSelf();
  entry["position"] = Shortened(FieldCodec<Vector3>::Write(t.localPosition()));
  entry["rotation"] = Shortened(FieldCodec<Vector3>::Write(t.localEulerAngles()));
  entry["scale"] = Shortened(FieldCodec<Vector3>::Write(t.localScale()));
  // Window pixels with the origin top left, as a picture of the window is read.
  if (const Rect* rect = object.GetComponent<Rect>(); rect && RootCanvasOf(object)) {
    // The y axis is flipped, so the upper edge comes from max.y: on a screen 720 high, y from 600
    // to 700 becomes 20 to 120.
    const ScreenRect area = rect->screenRect();
    entry["screenRect"] = Shortened(Json::array({area.min.x, layout.screenHeight - area.max.y,
                                                 area.max.x, layout.screenHeight - area.min.y}));
  }
  // Presence in the map is the test, not the number, since 0 is a valid place: the element drawn
  // first.
  if (auto it = layout.drawOrder.find(&object); it != layout.drawOrder.end())
    entry["drawOrder"] = it->second;
  Json components = Json::array();
  for (const auto& component : object.components())
    components.push_back(ComponentState(*component));
  entry["components"] = std::move(components);
  // Added before the recursion, so a parent precedes its children in the one flat list.
  out.push_back(std::move(entry));
  for (const Transform* child : t.children()) AddObjects(child->gameObject(), layout, out);
}

}  // namespace

Json BuildReport(const Engine& engine) {
  Json report = Json::object();
  report["scene"] = engine.activeSceneName();
  report["time"] = Time::time;
  report["unscaledTime"] = Time::unscaledTime;
  report["frames"] = engine.frames();

  Json statics = Json::object();
  for (const auto& state : TypeRegistry::Global().classes()) {
    // A class registered only for its reset hook has nothing to show.
    if (state->statics.empty()) continue;
    Json fields = Json::object();
    for (const ClassState::Static& s : state->statics) fields[s.name] = Shortened(s.write());
    statics[state->className] = std::move(fields);
  }
  report["statics"] = std::move(statics);

  Layout layout;
  // A height of zero or less counts as 1.
  layout.screenHeight = static_cast<float>(std::max(engine.options().screenHeight, 1));
  const std::vector<const GameObject*> drawn = ElementsInDrawOrder(engine);
  for (size_t i = 0; i < drawn.size(); ++i) layout.drawOrder[drawn[i]] = static_cast<int>(i);
  Json objects = Json::array();
  for (const GameObject* root : engine.roots()) AddObjects(*root, layout, objects);
  report["objects"] = std::move(objects);

  Json log = Json::array();
  for (const std::string& line : engine.logLines()) log.push_back(line);
  report["log"] = std::move(log);
  if (engine.droppedLogLines() > 0) report["logDropped"] = engine.droppedLogLines();
  return report;
}

std::string ReportText(const Json& report, int indent) {
  // With the JSON library's default handler, dump would throw on invalid UTF-8.
  return report.dump(indent, ' ', false, Json::error_handler_t::replace);
}

bool WriteReport(const Engine& engine, const std::filesystem::path& path, std::string* error) {
  return WriteFileAtomically(path, ReportText(BuildReport(engine), 2) + "\n", error);
}

}  // namespace motovia
