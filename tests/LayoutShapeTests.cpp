// Every screen and popup at every window shape a desktop or a phone has, from 4:3 to 21:9,
// through the frame loop: what the interface draws lies wholly inside the window, no two
// buttons of one screen or popup cover each other, the 16:9 layout is the reference one,
// and the runner's report tells where each element is and in which order it is drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/ButtonsManager.h"
#include "Scripts/CarsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PageSwiper.h"
#include "Scripts/PopupManager.h"
#include "platform/core/LaunchOptions.h"
#include "platform/input/Input.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiDrawOrder.h"
#include "tests/BinaryRun.h"
#include "tests/EngineFixture.h"
#include "tests/FakePlatformActions.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

struct Shape {
  int width, height;
};
const Shape kShapes[] = {{1024, 768},  {1280, 800},  {1440, 900}, {1280, 720},
                         {1920, 1080}, {2160, 1080}, {2560, 1080}};

std::string Named(const Shape& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// The popup an element belongs to (its outermost ancestor named popup...), or null for the
// screen's own elements.
const GameObject* PopupOf(const GameObject& object) {
  const GameObject* popup = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const std::string& name = t->gameObject().name();
    if (name.starts_with("popup") || name.starts_with("scrollPopup")) popup = &t->gameObject();
  }
  return popup;
}

bool IsAncestor(const GameObject& a, const GameObject& b) {
  for (const Transform* t = b.transform().parent(); t; t = t->parent())
    if (&t->gameObject() == &a) return true;
  return false;
}

class LayoutShapeTest : public EngineTest {
 public:
  // For the table of screens, which opens its popups through these.
  using EngineTest::engine;
  using EngineTest::Seconds;

 protected:
  LayoutShapeTest() : EngineTest(MOTOVIA_SCENES_DIR) {}

  void Open(const std::string& scene, const Shape& shape) {
    FreshRun();
    LaunchOptions::language = language;
    engine->SetScreenSize(shape.width, shape.height);
    ASSERT_TRUE(engine->LoadSceneNow(scene));
    Seconds(1);  // pages slide to the current one after 0.2 s
  }

 public:
  PopupManager& Popups() {
    GameObject* object = engine->FindObject("PopupManager");
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<PopupManager>();
  }

 protected:
  // Every element drawn lies inside the window, and no two buttons of one screen or of one
  // popup overlap.
  void ExpectFits(const std::string& what, const Shape& shape) {
    SCOPED_TRACE(what + " at " + Named(shape));
    const float slack = 0.5f;
    std::vector<std::pair<const GameObject*, ScreenRect>> buttons;
    int checked = 0;
    for (const GameObject* object : ElementsInDrawOrder(*engine)) {
      const Rect* rect = object->GetComponent<Rect>();
      if (!rect) continue;
      const ScreenRect area = rect->screenRect();
      ++checked;
      EXPECT_TRUE(area.min.x >= -slack && area.min.y >= -slack &&
                  area.max.x <= static_cast<float>(shape.width) + slack &&
                  area.max.y <= static_cast<float>(shape.height) + slack)
          << object->transform().Path() << " at [" << area.min.x << ", " << area.min.y << ", "
          << area.max.x << ", " << area.max.y << "]";
      if (object->GetComponent<Button>() && object->activeInHierarchy())
        buttons.emplace_back(object, area);
    }
    EXPECT_GT(checked, 3) << "the screen draws its elements";
    for (size_t i = 0; i < buttons.size(); ++i)
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const auto& [a, ra] = buttons[i];
        const auto& [b, rb] = buttons[j];
        if (PopupOf(*a) != PopupOf(*b) || IsAncestor(*a, *b) || IsAncestor(*b, *a)) continue;
        const Vector2 overlap = glm::min(ra.max, rb.max) - glm::max(ra.min, rb.min);
        EXPECT_FALSE(overlap.x > 1 && overlap.y > 1)
            << a->transform().Path() << " overlaps " << b->transform().Path();
      }
  }

  int language = 0;
  // Every button a device may add to the settings is shown and laid out.
  FakePlatformActions device{true, true};
};

struct Screen {
  const char* name;
  const char* scene;
  std::function<void(LayoutShapeTest&)> open;  // after the scene has run a second
};

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {"intro", "intro", nullptr},
      {"code", "intro", [](LayoutShapeTest& t) { t.Popups().CreatePopupSecret("secret"); }},
      {"garage", "bikes", nullptr},
      {"statistics", "bikes", [](LayoutShapeTest& t) { t.Popups().PopupStats(); }},
      {"achievements", "bikes", [](LayoutShapeTest& t) { t.Popups().PopupAchievements(); }},
      {"credits", "bikes", [](LayoutShapeTest& t) { t.Popups().CreatePopupCredits(); }},
      {"link", "bikes", [](LayoutShapeTest& t) { t.Popups().CreatePopupLink("youtube"); }},
      {"gift", "bikes", [](LayoutShapeTest& t) { t.Popups().CreatePopupSecret("gift"); }},
      {"daily reward", "bikes", [](LayoutShapeTest& t) { t.Popups().CreatePopupDailyReward(); }},
      {"upgrade", "bikes", [](LayoutShapeTest& t) { t.Popups().CreatePopupUpgrade(4, "Speed"); }},
      {"settings", "bikes", [](LayoutShapeTest& t) { t.Popups().CreatePopupConfig(); }},
      {"controls", "bikes", [](LayoutShapeTest& t) { t.Popups().CreatePopupControls(); }},
      {"notice", "bikes", [](LayoutShapeTest& t) { t.Popups().CreatePopupNotice(); }},
      {"levels", "levels", nullptr},
      {"first ride", "race", nullptr},
      {"race", "race",
       [](LayoutShapeTest& t) {
         GameObject* first = t.engine->FindObject("popupConfigControls");
         if (first) t.Popups().ClosePopup();
         t.Seconds(3.5);  // the countdown
       }},
      {"pause", "race",
       [](LayoutShapeTest& t) {
         t.engine->FindObject("Game")->GetComponent<ButtonsManager>()->PauseGame();
       }},
      {"race settings", "race",
       [](LayoutShapeTest& t) {
         t.engine->FindObject("Game")->GetComponent<ButtonsManager>()->PauseGame();
         t.Seconds(1);
         t.Popups().CreatePopupConfig();
       }},
      {"race controls", "race",
       [](LayoutShapeTest& t) {
         t.engine->FindObject("Game")->GetComponent<ButtonsManager>()->PauseGame();
         t.Seconds(1);
         t.Popups().CreatePopupControls();
       }},
      {"button layout", "race",
       [](LayoutShapeTest& t) {
         t.engine->FindObject("Game")->GetComponent<ButtonsManager>()->PauseGame();
         t.Seconds(1);
         t.Popups().CreatePopupConfigBts();
       }},
      {"result", "race", [](LayoutShapeTest& t) { t.Popups().CreatePopup("LevelFinished"); }},
      {"lost", "race", [](LayoutShapeTest& t) { t.Popups().CreatePopup("Lose"); }},
      {"continue", "race", [](LayoutShapeTest& t) { t.Popups().CreatePopupSmall("Fell"); }},
  };
  return screens;
}

class EveryShape : public LayoutShapeTest, public testing::WithParamInterface<Shape> {};

TEST_P(EveryShape, EveryScreenAndPopupFitsTheWindowInBothLanguages) {
  const Shape shape = GetParam();
  for (int lang : {0, 1}) {
    // Portuguese at the narrowest, the widest and the 16:9 shapes is enough for its
    // longer words.
    if (lang == 1 && shape.width * 9 != shape.height * 16 && shape.width != 1024 &&
        shape.width != 2560)
      continue;
    language = lang;
    for (const Screen& screen : Screens()) {
      Open(screen.scene, shape);
      if (screen.open) {
        screen.open(*this);
        Seconds(1);  // popup buttons come half a second after their frame
      }
      ExpectFits(std::string(screen.name) + (lang ? " (pt)" : " (en)"), shape);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryShape, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& shape) {
                           return Named(shape.param);
                         });

// The close-pass texts grow as they float away; all the way they stay in the window.
TEST_F(LayoutShapeTest, CloseCallTextsStayInTheWindowAsTheyGrow) {
  for (const Shape& shape : {Shape{1024, 768}, Shape{1280, 720}, Shape{2560, 1080}}) {
    SCOPED_TRACE(Named(shape));
    Open("race", shape);
    CarsManager* cars = engine->FindObject("CarsManager")->GetComponent<CarsManager>();
    cars->CreateCloseToBike("right", 2);
    cars->CreateCloseToBike("left", 1);
    int seen = 0;
    for (int frame = 0; frame < 120; ++frame) {
      Frames(1);
      for (const GameObject* object : ElementsInDrawOrder(*engine)) {
        const std::string path = object->transform().Path();
        if (path.find("txtClose") == std::string::npos) continue;
        ++seen;
        const ScreenRect r = object->GetComponent<Rect>()->screenRect();
        ASSERT_TRUE(r.min.x >= 0 && r.max.x <= static_cast<float>(shape.width) && r.min.y >= 0 &&
                    r.max.y <= static_cast<float>(shape.height))
            << path << " at frame " << frame << ": [" << r.min.x << ", " << r.max.x << "]";
      }
    }
    EXPECT_GT(seen, 20);
  }
}

// A strip of pages rests on its page, centred, whatever shape the window takes meanwhile
// (a resize, full screen), and turns whole pages at the new width.
TEST_F(LayoutShapeTest, PagedScreensCentreTheirPageAfterTheWindowChangesShape) {
  for (const char* scene : {"levels", "bikes"}) {
    SCOPED_TRACE(scene);
    FreshRun();
    LevelManager::level = 23;  // page 3 of the level screen
    ASSERT_TRUE(engine->LoadSceneNow(scene));
    Seconds(1);
    if (std::string(scene) == "bikes") {
      engine->FindObject("levelHolder")->GetComponent<PageSwiper>()->GoToPage(3);
      Seconds(1);
    }
    ASSERT_EQ(PageSwiper::currentPage, 3);
    for (const Shape& shape : {Shape{2560, 1080}, Shape{1024, 768}, Shape{1920, 1080}}) {
      SCOPED_TRACE(Named(shape));
      engine->SetScreenSize(shape.width, shape.height);
      Frames(2);
      for (int page : {3, 4}) {
        const ScreenRect rect = engine->FindObject("levelHolder")
                                    ->transform()
                                    .Find("page" + std::to_string(page))
                                    ->gameObject()
                                    .GetComponent<Rect>()
                                    ->screenRect();
        EXPECT_NEAR(rect.min.x, 0, 0.01f) << "page " << page;
        EXPECT_NEAR(rect.max.x, static_cast<float>(shape.width), 0.01f) << "page " << page;
        // Its entries sit in the middle of the window.
        GameObject& page1 = engine->FindObject("levelHolder")
                                ->transform()
                                .Find("page" + std::to_string(page))
                                ->gameObject();
        float left = 1e9f, right = -1e9f;
        for (const Transform* entry : page1.transform().children()) {
          const ScreenRect e = entry->gameObject().GetComponent<Rect>()->screenRect();
          left = std::min(left, e.min.x);
          right = std::max(right, e.max.x);
        }
        EXPECT_NEAR((left + right) / 2, static_cast<float>(shape.width) / 2, 0.01f)
            << "page " << page;
        if (page == 3) {
          engine->service<InputState>().SetKey(Key::Right, true);
          Frames(1);
          engine->service<InputState>().SetKey(Key::Right, false);
          Seconds(0.5);
        }
      }
      engine->service<InputState>().SetKey(Key::Left, true);
      Frames(1);
      engine->service<InputState>().SetKey(Key::Left, false);
      Seconds(0.5);
      ASSERT_EQ(PageSwiper::currentPage, 3);
    }
  }
}

// The canvas keeps the whole reference area: full width and more height on narrow windows,
// full height and more width on wide ones, exactly the reference at 16:9.
TEST(CanvasExpand, KeepsTheWholeReferenceAreaAtEveryShape) {
  for (const Shape& shape : kShapes) {
    const float factor = Canvas::ExpandScaleFor({1280, 720}, shape.width, shape.height);
    const Vector2 root = Vector2(shape.width, shape.height) / factor;
    EXPECT_GE(root.x, 1280 - 1e-3f) << Named(shape);
    EXPECT_GE(root.y, 720 - 1e-3f) << Named(shape);
    EXPECT_TRUE(std::abs(root.x - 1280) < 1e-3f || std::abs(root.y - 720) < 1e-3f) << Named(shape);
  }
  EXPECT_EQ(Canvas::ExpandScaleFor({1280, 720}, 1920, 1080), 1.5f);
  EXPECT_EQ(Canvas::ExpandScaleFor({1280, 720}, 0, 0), 1 / 1280.0f);  // never a division by 0
}

// A narrower window than 16:9 keeps the 16:9 horizontal view and sees more above and below;
// a wider one keeps the vertical view.
TEST(CameraFit, NarrowWindowsKeepTheHorizontalFieldOfView) {
  Camera camera;
  camera.fieldOfView = 62;
  camera.fitAspect = 16.0f / 9;
  auto horizontal = [&](float aspect) {
    return 2 * std::atan(std::tan(glm::radians(camera.VerticalFieldOfView(aspect)) / 2) * aspect);
  };
  EXPECT_FLOAT_EQ(camera.VerticalFieldOfView(16.0f / 9), 62);
  EXPECT_FLOAT_EQ(camera.VerticalFieldOfView(21.0f / 9), 62);
  EXPECT_NEAR(horizontal(4.0f / 3), horizontal(16.0f / 9), 1e-5f);
  EXPECT_NEAR(horizontal(1.6f), horizontal(16.0f / 9), 1e-5f);
  EXPECT_GT(camera.VerticalFieldOfView(4.0f / 3), 62);
  camera.fitAspect = 0;  // a camera that does not ask keeps its field
  EXPECT_FLOAT_EQ(camera.VerticalFieldOfView(4.0f / 3), 62);
}

// The report, headless at any --size: window pixels from the top left, and the order the
// interface is drawn in.
TEST(LayoutReport, TellsWhereEachElementIsAndInWhichOrderItIsDrawnAtAnySize) {
  const fs::path dir = fs::temp_directory_path() / "motovia_layout_report";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const Shape& shape : {Shape{1024, 768}, Shape{2560, 1080}}) {
    SCOPED_TRACE(Named(shape));
    const testrun::Run run =
        testrun::RunGame(dir, "--scene bikes --seconds 1 --size " + Named(shape) + " --data-dir '" +
                                  (dir / "data").string() + "'");
    ASSERT_EQ(run.exitCode, 0);
    const Json* canvas = testrun::ObjectAt(run.report, "Canvas");
    const Json* backdrop = testrun::ObjectAt(run.report, "Canvas/imgBackdrop");
    const Json* back = testrun::ObjectAt(run.report, "Canvas/btBack");
    const Json* backText = testrun::ObjectAt(run.report, "Canvas/btBack/txtBack");
    ASSERT_TRUE(canvas && backdrop && back && backText);
    // The backdrop fills the window; the back button sits 20 units in from the top left.
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    EXPECT_EQ(backdrop->value("screenRect", Json()), Json::array({0, 0, w, h}));
    ASSERT_TRUE(back->contains("screenRect"));
    const float scale = std::min(w / 1280, h / 720);
    const Json& r = (*back)["screenRect"];
    EXPECT_NEAR(r[0].get<float>(), 20 * scale, 1e-3f);
    EXPECT_NEAR(r[1].get<float>(), 20 * scale, 1e-3f);
    EXPECT_NEAR(r[2].get<float>(), 170 * scale, 1e-3f);
    EXPECT_NEAR(r[3].get<float>(), 90 * scale, 1e-3f);
    // Its label is drawn after it, over it; the canvas itself is no element of its drawing.
    ASSERT_TRUE(back->contains("drawOrder") && backText->contains("drawOrder"));
    EXPECT_GT((*backText)["drawOrder"].get<int>(), (*back)["drawOrder"].get<int>());
    EXPECT_FALSE(canvas->contains("drawOrder"));
    EXPECT_EQ(backdrop->value("drawOrder", -1), 0) << "the first drawn";
    // Garage entries on other pages of the strip lie off the window and are not drawn;
    // inactive objects neither.
    int drawn = 0, offPage = 0;
    for (const Json& object : run.report["objects"]) {
      if (!object.contains("drawOrder")) {
        if (object["path"] == "Canvas/levelHolder/page5/btBike5") ++offPage;
        continue;
      }
      ++drawn;
      EXPECT_TRUE(object["active"].get<bool>()) << object["path"];
      EXPECT_EQ(object.contains("screenRect"), testrun::ComponentOf(&object, "Rect") != nullptr)
          << object["path"];
    }
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(offPage, 1);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace motovia
