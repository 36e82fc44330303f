#include "platform/render/StaticBatch.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/RenderTypes.h"

namespace motovia {

namespace {

struct Copy {
  MeshRenderer* renderer;
  glm::mat4 placement;  // in the root's space
};

// One row: the copies of one mesh in one material and colour.
using RowKey = std::tuple<std::string, std::string, float, float, float, float>;

RowKey KeyOf(const MeshRenderer& r) {
  return {r.mesh, r.material.name, r.color.r, r.color.g, r.color.b, r.color.a};
}

// The visible copies under root, each placed in the root's space.
void Gather(GameObject& object, const glm::mat4& placement, bool isRoot,
            std::map<RowKey, std::vector<Copy>>& rows) {
  if (!object.activeSelf()) return;
  const Transform& t = object.transform();
  const glm::mat4 here =
      isRoot ? glm::mat4(1)
             : placement * glm::translate(glm::mat4(1), t.localPosition()) *
                   glm::mat4_cast(t.localRotation()) * glm::scale(glm::mat4(1), t.localScale());
  bool scripted = false;
  for (const auto& c : object.components())
    if (dynamic_cast<const Behaviour*>(c.get()) && !isRoot) scripted = true;
  if (!scripted) {
    for (const auto& c : object.components()) {
      auto* r = dynamic_cast<MeshRenderer*>(c.get());
      if (!r || !r->enabled || WorldUvMetres(r->mesh) > 0) continue;
      rows[KeyOf(*r)].push_back({r, here});
    }
  }
  for (Transform* child : t.children()) Gather(child->gameObject(), here, false, rows);
}

// The merged mesh for a row laid out so, by name: the same layout always gets the same
// name, so every tile of a template shares one mesh. Its stand-ins, when the part has
// any, are the rows of the part's stand-ins.
std::string RowMesh(const std::string& part, const std::vector<glm::mat4>& placements) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::vector<float>>, int> layouts;
  std::vector<float> numbers;
  numbers.reserve(placements.size() * 16);
  for (const glm::mat4& m : placements)
    for (int column = 0; column < 4; ++column)
      for (int row = 0; row < 4; ++row) numbers.push_back(m[column][row]);
  std::lock_guard lock(mutex);
  auto [it, isNew] =
      layouts.try_emplace({part, std::move(numbers)}, static_cast<int>(layouts.size()));
  const std::string suffix = "#" + std::to_string(it->second);
  const std::string name = "staticBatch:" + part + suffix;
  if (!isNew) return name;
  std::string level = part, levelName = name;
  for (int steps = 0; steps < 8; ++steps) {
    RegisterMesh(levelName, [level, placements] {
      return MergeCopies(BuiltInMesh(level), placements);
    });
    const FarMesh far = FarMeshOf(level);
    if (far.name.empty() || far.name == level) break;
    const std::string farName = "staticBatch:" + far.name + suffix;
    RegisterFarMesh(levelName, {farName, far.pixels});
    level = far.name;
    levelName = farName;
  }
  return name;
}

// A row longer than this is drawn in pieces, each choosing its stand-ins by its own nearest
// copy: a whole tile's row of posts would keep its far posts as detailed as its near ones.
constexpr float kLongestRow = 60;

// Halves a row along its longest side until no piece is longer than kLongestRow.
void Split(std::vector<Copy> copies, std::vector<std::vector<Copy>>& pieces) {
  glm::vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (const Copy& c : copies) {
    low = glm::min(low, glm::vec3(c.placement[3]));
    high = glm::max(high, glm::vec3(c.placement[3]));
  }
  const glm::vec3 extent = high - low;
  const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
  if (copies.size() < 2 || extent[axis] <= kLongestRow) {
    pieces.push_back(std::move(copies));
    return;
  }
  std::stable_sort(copies.begin(), copies.end(), [axis](const Copy& a, const Copy& b) {
    return a.placement[3][axis] < b.placement[3][axis];
  });
  const auto half = copies.begin() + static_cast<std::ptrdiff_t>(copies.size() / 2);
  Split(std::vector<Copy>(copies.begin(), half), pieces);
  Split(std::vector<Copy>(half, copies.end()), pieces);
}

}  // namespace

void StaticBatch::Describe(TypeBuilder<StaticBatch>& b) {
  b.Field("enabled", &StaticBatch::enabled);
}

void StaticBatch::Awake() {
  if (!enabled || rows_ > 0) return;
  std::map<RowKey, std::vector<Copy>> rows;
  Gather(gameObject(), glm::mat4(1), true, rows);
  Engine& engine = gameObject().engine();
  std::vector<std::vector<Copy>> pieces;
  for (auto& [key, row] : rows) Split(std::move(row), pieces);
  for (const std::vector<Copy>& copies : pieces) {
    if (copies.size() < 2) continue;
    std::vector<glm::mat4> placements;
    placements.reserve(copies.size());
    for (const Copy& c : copies) placements.push_back(c.placement);
    const MeshRenderer& first = *copies.front().renderer;
    GameObject& row = engine.CreateObject("staticBatch", &transform());
    auto* drawn = row.AddComponent<MeshRenderer>();
    drawn->mesh = RowMesh(first.mesh, placements);
    drawn->material = first.material;
    drawn->color = first.color;
    for (const Copy& c : copies) c.renderer->enabled = false;
    ++rows_;
  }
}

}  // namespace motovia
