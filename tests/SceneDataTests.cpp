// Scene and template data: building, references, overrides, independent copies, logged
// problems, scene changes with kept objects, and class-wide state reset.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/Collider.h"
#include "tests/EngineFixture.h"
#include "tests/TestTypes.h"

namespace motovia {
namespace {

// Loads scenes and templates by name into an engine, then checks the objects, field values and log
// lines that result. The tests lean on Probe, whose static count and last call are shared by the
// whole program, so they hold only since the last reset. LoadSceneNow builds at once, while
// LoadScene waits for the end of the next frame. The damage test at the end does without the
// fixture: it writes its own files to a temporary folder and makes a new engine for each case.
class SceneDataTest : public EngineTest {};

TEST_F(SceneDataTest, SceneBuildsWithReferencesOverridesAndValues) {
  engine->LoadSceneNow("small");
  EXPECT_EQ(engine->activeSceneName(), "small");
  GameObject* game = engine->FindObject("Game");
  ASSERT_NE(game, nullptr);
  Probe* probe = game->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->label, "game");
  EXPECT_EQ(probe->offset, Vector3(1, 2, 3));
  EXPECT_NEAR(probe->tint.g, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(probe->spawn.name, "marker");
  ASSERT_TRUE(probe->target);
  EXPECT_EQ(probe->target->transform().Path(), "Player/probe/body");
  ASSERT_TRUE(probe->peer);
  EXPECT_EQ(probe->peer->label, "overridden");   // the scene's value wins over the template's
  EXPECT_EQ(probe->peer->speed, 2.5f);           // the template's own value stays
  EXPECT_THAT(probe->peer->values, testing::ElementsAre(1, 2, 3));
  // Inside the template, "@body/wheel" is relative to the copy's root.
  ASSERT_TRUE(probe->peer->target);
  EXPECT_EQ(probe->peer->target->transform().Path(), "Player/probe/body/wheel");
  // The scene moved the template's "body" child instead of adding another.
  Transform& copy = probe->peer->transform();
  EXPECT_EQ(copy.childCount(), 2u);
  EXPECT_EQ(copy.Find("body")->localPosition(), Vector3(0, 1, 0));
  EXPECT_FLOAT_EQ(copy.Find("body/wheel")->localEulerAngles().z, 330);
  // Only active objects awoke: Game, the copy and Broken's probe, not "hidden".
  EXPECT_EQ(Probe::created, 3);
}

TEST_F(SceneDataTest, BadDataIsLoggedWithFileAndObjectAndLoadingGoesOn) {
  // The scene with these bad entries is the one whose other objects the test above finds intact,
  // so an error in one object leaves the rest built.
  engine->LoadSceneNow("small");
  EXPECT_TRUE(LogHas("small.json: object Broken: unknown component type \"NoSuchType\""));
  EXPECT_TRUE(LogHas("small.json: object Broken: Probe has no field \"nosuchfield\""));
  EXPECT_TRUE(LogHas("object Broken: Probe.speed: value \"fast\" is not of its kind"));
  EXPECT_TRUE(LogHas("object Broken: no object at reference @Nowhere/else"));
  EXPECT_TRUE(LogHas("no template named \"nosuchtemplate\""));
  EXPECT_TRUE(LogHas("nests too deeply"));
  ASSERT_NE(engine->FindObject("Broken"), nullptr);
  // The refused "fast" leaves the field at 0, and the component stays on its object.
  EXPECT_EQ(engine->FindObject("Broken")->GetComponent<Probe>()->speed, 0.0f);

  engine->LoadSceneNow("missing");
  EXPECT_TRUE(LogHas("missing.json: cannot be opened"));
  engine->LoadSceneNow("../small");
  EXPECT_TRUE(LogHas("is not a plain name"));
}

TEST_F(SceneDataTest, TemplateCopiesAreIndependentAndAwokenAtOnce) {
  GameObject* a = engine->Instantiate("probe", {0, 0, 5}, {0, 90, 0});
  GameObject* b = engine->Instantiate("probe");
  ASSERT_TRUE(a && b);
  // No frame has run yet, so both probes were counted inside Instantiate itself.
  EXPECT_EQ(Probe::created, 2);
  Probe* pa = a->GetComponent<Probe>();
  Probe* pb = b->GetComponent<Probe>();
  // A string, a list and a child's transform are changed on the first copy only; the second must
  // still show the template's values.
  pa->label = "changed";
  pa->values.push_back(4);
  a->transform().Find("body")->SetLocalPosition({9, 9, 9});
  EXPECT_EQ(pb->label, "from template");
  EXPECT_EQ(pb->values.size(), 3u);
  EXPECT_EQ(b->transform().Find("body")->localPosition(), Vector3(0, 0, 0));
  // The target is body/wheel, so two steps up from it lie at the copy's root. A reference resolved
  // once and shared would lead both probes to the same root.
  EXPECT_EQ(pa->target->transform().parent()->parent(), &a->transform());
  EXPECT_EQ(pb->target->transform().parent()->parent(), &b->transform());
  EXPECT_EQ(a->transform().position(), Vector3(0, 0, 5));
  EXPECT_FLOAT_EQ(a->transform().localEulerAngles().y, 90);

  EXPECT_EQ(engine->Instantiate("nosuch"), nullptr);
  EXPECT_TRUE(LogHas("Instantiate: no template named \"nosuch\""));
  GameObject* marker = engine->Instantiate("marker");
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->GetComponent<BoxCollider>()->isTrigger);
}

TEST_F(SceneDataTest, SceneChangeAtFrameEndKeepsSurvivorsAndStartsNewcomersNextFrame) {
  engine->LoadSceneNow("small");
  GameObject& keeper = engine->CreateObject("Settings");
  engine->KeepAcrossScenes(keeper);
  // A Ref turns false once its object is destroyed, which lets the test ask about Game after the
  // change; a plain pointer would dangle.
  Ref<GameObject> game(engine->FindObject("Game"));
  Frames(1);
  // Only asks for the change: the name and the objects stay as they are until the next frame ends.
  engine->LoadScene("next");
  EXPECT_EQ(engine->activeSceneName(), "small");
  EXPECT_TRUE(game);  // the old scene finishes its frame
  Frames(1);
  EXPECT_EQ(engine->activeSceneName(), "next");
  EXPECT_FALSE(game);
  EXPECT_NE(engine->FindObject("Settings"), nullptr);
  GameObject* fresh = engine->FindObject("Fresh");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetComponent<Probe>()->count, 0);  // built and awoken, not yet updated
  Frames(1);
  EXPECT_EQ(fresh->GetComponent<Probe>()->count, 1);
}

TEST_F(SceneDataTest, MethodsAndClassStateAreDescribedAndReset) {
  const TypeDesc* type = TypeRegistry::Global().Find("Probe");
  ASSERT_NE(type, nullptr);
  Probe& p = *engine->CreateObject("p").AddComponent<Probe>();
  // Both methods are called with the same signature, an object and a Json: PokeWith gets the 7,
  // while Poke, which records no argument, is given a null Json.
  type->FindMethod("PokeWith")->invoke(p, Json(7));
  EXPECT_EQ(Probe::lastCall, "PokeWith 7");
  type->FindMethod("Poke")->invoke(p, Json());
  EXPECT_EQ(Probe::lastCall, "Poke");
  EXPECT_EQ(type->FindField("label")->write(p), Json(""));
  // The object p still lives here, yet the count falls to 0: the reset clears static values and
  // does not recount live objects.
  ResetProgramState();
  EXPECT_EQ(Probe::lastCall, "");
  EXPECT_EQ(Probe::created, 0);
}

// Damaged or hostile scene data: each snippet loads with one line naming the file and the
// object, builds what it sensibly can, and the frames after it run.
TEST(SceneDataDamageTest, MalformedScenesAndTemplatesAreLoggedNeverFatal) {
  namespace fs = std::filesystem;
  // The brackets balance, so this is well-formed JSON and only its depth, far over the limit of
  // 128, gives a reason to refuse it.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  struct Case {
    const char* what;
    std::string scene;                             // scenes/bad.json
    std::map<std::string, std::string> templates;  // scenes/templates/NAME.json
    std::string logged;
  };
  // 2147483648 is one more than the largest 32-bit int, and 1e39 and 1e300 exceed the largest
  // float, about 3.4e38. The template holding itself three times grows by powers of three: 1 + 3 +
  // 9 and so on reaches 29,524 objects nine levels down, so a limit on depth alone would not keep
  // a build small.
  const Case cases[] = {
      {"a number for a name", R"({"objects": [{"name": 7}]})", {},
       "bad.json: object object: \"name\" must be text"},
      {"a number for a template's name", R"({"objects": [{"template": "t"}]})",
       {{"t", R"({"name": 7})"}}, "templates/t.json: \"name\" must be text"},
      {"a number for the template named", R"({"objects": [{"template": 5, "name": "x"}]})", {},
       "bad.json: object x: \"template\" must be a template's name"},
      {"a number for a component", R"({"objects": [{"name": "a", "components": [7]}]})", {},
       "bad.json: object a: unknown component type"},
      {"a count too big for an int",
       R"({"objects": [{"name": "a", "components": [{"type": "Probe", "count": 2147483648}]}]})",
       {}, "Probe.count: value 2147483648 is not of its kind"},
      {"a float out of range",
       R"({"objects": [{"name": "a", "components": [{"type": "Probe", "speed": 1e300}]}]})", {},
       "Probe.speed: value 1e+300 is not of its kind"},
      {"a position of huge numbers", R"({"objects": [{"name": "a", "position": [1e39, 0, 0]}]})",
       {}, "object a: \"position\" must be [x, y, z]"},
      {"5,000 nested brackets", R"({"objects": [)" + deep + "]}", {},
       "bad.json: nests deeper than 128 levels"},
      {"a template nested 5,000 deep", R"({"objects": [{"template": "t"}]})",
       {{"t", R"({"name": "t", "children": [)" + deep + "]}"}},
       "t.json: nests deeper than 128 levels"},
      {"a template holding itself three times", R"({"objects": [{"template": "loop"}]})",
       {{"loop", R"({"children": [{"template": "loop"}, {"template": "loop"},
                                   {"template": "loop"}]})"}},
       "stops after 25000 objects in one build"},
      {"a road of two billion tiles",
       R"({"objects": [{"name": "Road", "components": [
             {"type": "RoadManager", "numberOfTiles": 2147483647}]}]})",
       {}, "object Road: numberOfTiles 2147483647 is more than 48; using 48"},
      {"a grid of a billion columns",
       R"({"objects": [{"name": "g", "components": [
             {"type": "GridLayout", "constraintCount": 1000000000}]}]})",
       {}, "constraintCount 1000000000 is more than 100"},
      {"a scene cut short", R"({"objects": [{"name": )", {}, "bad.json: not valid JSON"},
  };
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path root =
      fs::path(testing::TempDir()) / ("motovia_damage_" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case wrote, or its templates would still be there for this one.
    fs::remove_all(root);
    fs::create_directories(root / "templates");
    // The unnamed stream closes at the end of the statement, so the text is written out before the
    // engine opens the file.
    std::ofstream(root / "bad.json") << c.scene;
    for (const auto& [name, text] : c.templates)
      std::ofstream(root / "templates" / (name + ".json")) << text;
    // Static state outlives the engine of the previous pass, so it is reset before a new one is
    // made.
    ResetProgramState();
    Engine engine(EngineOptions{root});
    engine.LoadSceneNow("bad");
    // Bad values may cause trouble only once objects start and update, so a few frames are run as
    // well.
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
    bool found = false;
    for (const std::string& line : engine.logLines())
      found = found || line.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << "no line with: " << c.logged;
    EXPECT_LE(engine.liveObjectCount(), static_cast<size_t>(SceneLibrary::kMaxObjectsPerBuild));
    // A template that holds itself is cut short every time it is copied, not only once.
    if (!c.templates.empty())
      for (const auto& [name, text] : c.templates) engine.Instantiate(name);
    // No case has more than one template, so there are at most two builds, the scene's and the
    // copy just made, each under the cap.
    EXPECT_LE(engine.liveObjectCount(),
              2 * static_cast<size_t>(SceneLibrary::kMaxObjectsPerBuild));
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace motovia
