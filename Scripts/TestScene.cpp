/*
 * Fills an area with many display-only copies of a chosen model and shows how long frames take
 * with them. The Select methods and SetCount record choices, and Create acts on them: it clears
 * the old copies, gets the hidden model and scatters fresh copies of its visuals. Fog changes as
 * soon as a material is selected, but copies already drawn keep their material until the next
 * Create. Start makes the holders for model and copies, so it has to run before Create. Update
 * keeps the last second of frame times for the figures.
 */
#include "Scripts/TestScene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Scripts/SceneControl.h"
#include "platform/core/CharConv.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {
// How often the frame figures on screen change: slow enough to read.
constexpr double kShowEvery = 0.25;
// Fog close enough to show within the area the copies fill.
constexpr float kFogStart = 60;
constexpr float kFogEnd = 420;

template <class T>
T Pick(const std::vector<T>& list, int index, T fallback) {
  // The selection is checked only against the templates or the materials, so the lists of names
  // and spreads may be shorter; the fallback covers the gap.
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]
                                                             : fallback;
}

// A copy of what the model shows (its active objects, meshes and pictures) and nothing of what
// it does: thousands of cars or bikes must not drive, sound or collide.
void CopyVisuals(Engine& engine, const GameObject& model, Transform* parent,
                 const std::string& material) {
  GameObject& copy = engine.CreateObject(model.name(), parent);
  const Transform& from = model.transform();
  Transform& to = copy.transform();
  // Keeping the local placement holds nested parts together. For the topmost object Create
  // replaces position and turn afterwards, so only its scale lasts.
  to.SetLocalPosition(from.localPosition());
  to.SetLocalEulerAngles(from.localEulerAngles());
  to.SetLocalScale(from.localScale());
  for (const auto& component : model.components()) {
    if (const auto* mesh = dynamic_cast<const MeshRenderer*>(component.get())) {
      if (!mesh->enabled) continue;
      auto* drawn = copy.AddComponent<MeshRenderer>();
      drawn->mesh = mesh->mesh;
      // The chosen material replaces the model's own on each mesh; pictures keep their own look.
      drawn->material.name = material;
      drawn->color = mesh->color;
    } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(component.get())) {
      if (!sprite->enabled) continue;
      auto* drawn = copy.AddComponent<SpriteRenderer>();
      drawn->picture = sprite->picture;
      drawn->color = sprite->color;
    }
  }
  // The child's own flag is the right test here: the model hangs under an inactive holder, so a
  // test that took parents into account would skip everything.
  for (const Transform* child : from.children())
    if (child->gameObject().activeSelf()) CopyVisuals(engine, child->gameObject(), &to, material);
}
}  // namespace

void TestScene::Describe(TypeBuilder<TestScene>& b) {
  b.Field("count", &TestScene::count)
      .Field("objectKind", &TestScene::objectKind)
      .Field("materialKind", &TestScene::materialKind)
      .Field("objectTemplates", &TestScene::objectTemplates)
      .Field("objectNames", &TestScene::objectNames)
      .Field("materials", &TestScene::materials)
      .Field("materialNames", &TestScene::materialNames)
      .Field("fogMaterial", &TestScene::fogMaterial)
      .Field("areaCentre", &TestScene::areaCentre)
      .Field("areaHalfSize", &TestScene::areaHalfSize)
      .Field("objectSpread", &TestScene::objectSpread)
      .Field("copies", &TestScene::copies)
      .Field("copiesRoot", &TestScene::copiesRoot)
      .Field("txtCount", &TestScene::txtCount)
      .Field("txtChoice", &TestScene::txtChoice)
      .Field("txtCopies", &TestScene::txtCopies)
      .Field("txtFps", &TestScene::txtFps)
      .Field("txtFrameTime", &TestScene::txtFrameTime)
      .Field("inputCount", &TestScene::inputCount)
      .Method("SetCount", &TestScene::SetCount)
      .Method("SetCountText", &TestScene::SetCountText)
      .Method("SelectObject", &TestScene::SelectObject)
      .Method("SelectMaterial", &TestScene::SelectMaterial)
      .Method("Create", &TestScene::Create)
      .Method("Clear", &TestScene::Clear)
      .Method("Back", &TestScene::Back);
}

void TestScene::Start() {
  if (!copiesRoot) copiesRoot = &gameObject().engine().CreateObject("Copies");
  GameObject& models = gameObject().engine().CreateObject("Models", &transform());
  // Switched off before any model is built beneath it; Model relies on this to keep behaviours
  // asleep.
  models.SetActive(false);
  models_ = &models;
  // The scene's starting values go through the same setters as the player's, so they are checked
  // and the labels filled in.
  SetCount(count);
  SelectObject(objectKind);
  SelectMaterial(materialKind);
}

void TestScene::Update() {
  const double now = Time::unscaledTime;
  // Unscaled time keeps the figures true when the game is paused or slowed. Entries a second old
  // or more are dropped from the front: at 10.0, one stamped 9.0 goes.
  frames_.emplace_back(now, Time::unscaledDeltaTime);
  while (!frames_.empty() && frames_.front().first <= now - 1.0) frames_.pop_front();
  if (now >= nextShow_) {
    nextShow_ = now + kShowEvery;
    ShowFrameTimes();
  }
}

void TestScene::SetCount(int n) {
  const int held = std::clamp(n, kMinCount, kMaxCount);
  if (held != n)
    Debug::Log("TestScene: " + std::to_string(n) + " copies is outside " +
               std::to_string(kMinCount) + " to " + std::to_string(kMaxCount) + "; using " +
               std::to_string(held));
  count = held;
  if (Label* label = txtCount.Get()) label->text = "Copies: " + std::to_string(count);
  // The field shows the held count without reporting a change, so the write does not come back as
  // new input.
  if (InputField* field = inputCount.Get()) field->SetTextWithoutNotify(std::to_string(count));
}

void TestScene::SetCountText(const std::string& text) {
  long long n = 0;
  const auto [end, error] = FromChars(text.data(), text.data() + text.size(), n);
  // The whole text has to be a number: "12a" stops at the "a" and is refused, as is an empty text.
  if (text.empty() || error == std::errc::invalid_argument || end != text.data() + text.size()) {
    Debug::Log("TestScene: \"" + text + "\" is not a number of copies; keeping " +
               std::to_string(count));
    // Setting the present count again puts it back in the input field over the refused text.
    SetCount(count);
    return;
  }
  // Too many digits for a long long is still "too many".
  if (error == std::errc::result_out_of_range) n = std::numeric_limits<long long>::max();
  // Narrowed to the int range before the cast: 5000000000 becomes the largest int and then
  // kMaxCount, where a bare cast could wrap to 705032704.
  SetCount(static_cast<int>(
      std::clamp<long long>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void TestScene::SelectObject(int kind) {
  if (kind < 0 || kind >= static_cast<int>(objectTemplates.size())) {
    Debug::Log("TestScene: no test object " + std::to_string(kind));
    return;
  }
  // Only the choice changes here; the model is built by the next Create.
  objectKind = kind;
  ShowChoice();
}

void TestScene::SelectMaterial(int kind) {
  if (kind < 0 || kind >= static_cast<int>(materials.size())) {
    Debug::Log("TestScene: no test material " + std::to_string(kind));
    return;
  }
  materialKind = kind;
  // One material index turns fog on and any other turns it off. Colour and distances are set
  // either way, and without a camera the earlier colour stays.
  RenderSettings::fog = kind == fogMaterial;
  // Far copies fade into the background, as the race's scenery fades into its sky.
  if (const Camera* camera = FindComponent<Camera>())
    RenderSettings::fogColor = camera->backgroundColor;
  RenderSettings::fogStartDistance = kFogStart;
  RenderSettings::fogEndDistance = kFogEnd;
  ShowChoice();
}

GameObject* TestScene::Model() {
  // Repeated Creates of one kind share a single model; it is rebuilt only when the kind has
  // changed or the model is gone.
  if (model_ && modelKind_ == objectKind) return model_.Get();
  if (GameObject* old = model_.Get()) Destroy(*old);
  // Forgetting the old model first means a failed build leaves none behind, and the next call
  // tries again.
  model_.Reset();
  GameObject* models = models_.Get();
  const TemplateRef templ = Pick(objectTemplates, objectKind, TemplateRef{});
  if (!models || templ.empty()) return nullptr;
  // Built under an inactive parent, so none of its behaviours awakes.
  GameObject* model = gameObject().engine().Instantiate(templ.name, {}, {}, &models->transform());
  if (!model) return nullptr;
  model->transform().SetLocalPosition({});
  model->transform().SetLocalEulerAngles({});
  model_ = model;
  modelKind_ = objectKind;
  return model;
}

void TestScene::Create() {
  // Clearing comes before the checks, so a Create that finds nothing to copy still leaves the area
  // empty.
  Clear();
  GameObject* model = Model();
  GameObject* root = copiesRoot.Get();
  if (!model || !root) {
    Debug::Log("TestScene: nothing to copy");
    return;
  }
  Engine& engine = gameObject().engine();
  const std::string material = Pick(materials, materialKind, std::string());
  const float spread = Pick(objectSpread, objectKind, 1.0f);
  // The spread scales centre and half size alike, so the area grows away from the origin: centre
  // 10 and half 5 cover 5 to 15, and with a spread of 2 they cover 10 to 30.
  const Vector3 half = areaHalfSize * spread;
  const Vector3 centre{areaCentre.x * spread, areaCentre.y * spread, areaCentre.z * spread};
  for (int i = 0; i < count; ++i) {
    // One draw order for x, y, z and the turn, so a seed gives the same layout every run.
    const float x = Random::Range(-half.x, half.x);
    const float y = Random::Range(-half.y, half.y);
    const float z = Random::Range(-half.z, half.z);
    const float turn = Random::Range(0.0f, 360.0f);
    CopyVisuals(engine, *model, &root->transform(), material);
    // CopyVisuals returns nothing, so the new copy is fetched as the holder's last child; nothing
    // may be added to the holder between these two lines.
    Transform& copy = root->transform().GetChild(root->transform().childCount() - 1);
    copy.SetLocalPosition(centre + Vector3{x, y, z});
    // Replaces the model's own angles, leaving a turn about the vertical only.
    copy.SetLocalEulerAngles({0, turn, 0});
  }
  copies = count;
  if (Label* label = txtCopies.Get()) label->text = "Drawn: " + std::to_string(copies);
}

void TestScene::Clear() {
  // The holder goes with its copies and a fresh one takes its place: destroying a parent
  // takes its children from the back, where one by one each would be looked for from the front.
  if (GameObject* root = copiesRoot.Get()) {
    Destroy(*root);
    // The reference moves to the new holder at once, so a Create that follows fills the empty one.
    copiesRoot = &gameObject().engine().CreateObject("Copies");
  }
  copies = 0;
  if (Label* label = txtCopies.Get()) label->text = "Drawn: 0";
}

void TestScene::Back() { SceneControl::GoToScene("bikes"); }

void TestScene::ShowChoice() {
  // A choice with no name in its list shows as "?" and still works.
  const std::string object = Pick(objectNames, objectKind, std::string("?"));
  const std::string material = Pick(materialNames, materialKind, std::string("?"));
  if (Label* label = txtChoice.Get()) label->text = object + " / " + material;
}

void TestScene::ShowFrameTimes() {
  // This figure comes from the latest frame alone, so it jumps about more than the median below:
  // 0.02 s reads 50. A zero time shows 0 instead of dividing, and the 1e6 cap keeps the cast
  // within int.
  const float dt = Time::unscaledDeltaTime;
  if (Label* label = txtFps.Get())
    label->text =
        "FPS: " + std::to_string(dt > 0 ? static_cast<int>(std::min(1.0f / dt, 1e6f)) : 0);
  if (frames_.empty()) return;
  std::vector<float> times;
  times.reserve(frames_.size());
  for (const auto& frame : frames_) times.push_back(frame.second);
  const size_t middle = times.size() / 2;
  // Only the middle element has to be in place, so a full sort is not needed. An even count takes
  // the upper of the two: 16, 17, 18 and 40 ms give 18, and the one slow frame does not drag the
  // figure up.
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(middle), times.end());
  // Seconds to milliseconds, then rounded to two decimals for display: 0.016667 becomes 16.67.
  const float ms = times[middle] * 1000.0f;
  if (Label* label = txtFrameTime.Get())
    label->text = "Median frame: " + FloatToText(std::round(ms * 100.0f) / 100.0f) + " ms";
}

}  // namespace motovia
