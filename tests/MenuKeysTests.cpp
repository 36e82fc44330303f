// The menus with the keys and a gamepad alone, headless through the frame loop: the walk
// from the intro to a race and back with Escape and Return, the focus moving in reading
// order, the pages following it, Escape closing the popup on top first, the question
// before quitting; and the race's touch buttons and tilt choice on a desktop that has no
// touch screen and nothing to tilt.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/Bike.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/MenuKeys.h"
#include "Scripts/PageSwiper.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/app/CommandLine.h"
#include "platform/app/DesktopFrontEnd.h"
#include "platform/app/Script.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/LaunchOptions.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

class MenuKeysTest : public EngineTest {
 protected:
  MenuKeysTest() : EngineTest(MOTOVIA_SCENES_DIR) { LaunchOptions::language = 0; }

  // The menus' keys act from a scene's second frame, once its screen has laid out.
  void Open(const std::string& scene) { EngineTest::Open(scene, 2); }
  void UntilScene(const std::string& scene) { EngineTest::UntilScene(scene, 2); }
  UiSystem& Ui() const { return engine->service<UiSystem>(); }
  // The focused element's name, or "" without a shown focus.
  std::string Focused() const {
    const Selectable* s = Ui().keyFocus();
    return s && Ui().keyFocusShown() ? s->gameObject().name() : "";
  }
  std::string FocusedPath() const {
    const Selectable* s = Ui().keyFocus();
    return s && Ui().keyFocusShown() ? s->transform().Path() : "";
  }
  std::string TextOf(const std::string& path) const {
    const GameObject* object = At(path);
    const Label* label = object ? object->GetComponent<Label>() : nullptr;
    return label ? label->text : "<no label " + path + ">";
  }
  std::string Top() const {
    GameObject* popup = MenuKeys::PopupOnTop();
    return popup ? popup->name() : "";
  }
};

// The order a reader takes buttons in: rows from the top, each left to right, a tall
// button reading in the row of the shorter ones beside it.
TEST(ReadingOrder, RowsFromTheTopEachLeftToRight) {
  const auto rect = [](float x0, float y0, float x1, float y1) {
    return ScreenRect{{x0, y0}, {x1, y1}};
  };
  struct Case {
    const char* what;
    std::vector<ScreenRect> rects;
    std::vector<size_t> order;
  };
  const Case cases[] = {
      {"one row given right to left", {rect(200, 0, 300, 50), rect(0, 0, 100, 50)}, {1, 0}},
      {"two rows given bottom first",
       {rect(0, 0, 100, 50), rect(200, 100, 300, 150), rect(0, 100, 100, 150)},
       {2, 1, 0}},
      {"a tall button beside a short one a little lower",
       {rect(200, 80, 300, 120), rect(0, 60, 100, 160), rect(400, 0, 500, 40)},
       {1, 0, 2}},
      {"the same top reads left first", {rect(50, 0, 60, 10), rect(10, 0, 20, 10)}, {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadingOrder(c.rects), c.order) << c.what;
}

// Escape and Return alone: from the intro into the garage, the level screen and a race, and
// back out through the pause popup to the intro, which asks before the game ends. Escape
// closes a popup before it leaves a screen.
TEST_F(MenuKeysTest, EscapeAndReturnAloneWalkIntoARaceAndBackOut) {
  ScratchDataDir data;
  Open("intro");
  PressKey(Key::Return);  // the language of the settings: English
  UntilScene("bikes");
  PressKey(Key::Return);  // a new player's first bike, bought
  Seconds(1.5);      // the daily reward comes
  ASSERT_EQ(Top(), "popupDailyReward");
  PressKey(Key::Escape);
  EXPECT_EQ(Top(), "") << "Escape closes the popup first";
  EXPECT_EQ(engine->activeSceneName(), "bikes");
  PressKey(Key::Return);  // the bike's go button
  UntilScene("levels");
  PressKey(Key::Return);  // the current level
  UntilScene("race");
  Seconds(0.6);
  ASSERT_EQ(Top(), "popupConfigControls");
  PressKey(Key::Return);  // no tilt here: the buttons
  EXPECT_EQ(Top(), "");
  EXPECT_EQ(Settings::Live()->controls, 1);
  Seconds(3.2);
  ASSERT_TRUE(Game::raceStart);
  PressKey(Key::Escape);
  ASSERT_TRUE(Game::pause);
  Seconds(0.6);  // the pause popup's buttons come after its frame
  PressKey(Key::Tab);
  EXPECT_EQ(Focused(), "btResume");
  // Down to the level screen's button, in reading order.
  for (int i = 0; i < 6 && Focused() != "btLevels"; ++i) PressKey(Key::Tab);
  ASSERT_EQ(Focused(), "btLevels");
  PressKey(Key::Return);
  UntilScene("levels");
  EXPECT_FALSE(Game::pause);
  PressKey(Key::Escape);
  UntilScene("bikes");
  PressKey(Key::Escape);
  UntilScene("intro");
  PressKey(Key::Escape);
  ASSERT_EQ(Top(), "popupQuit");
  EXPECT_EQ(TextOf("popupQuit/txt"), "QUIT THE GAME?");
  PressKey(Key::Escape);
  EXPECT_EQ(Top(), "") << "Escape answers no";
  EXPECT_FALSE(engine->quitRequested());
  PressKey(Key::Escape);
  PressKey(Key::Return);
  EXPECT_TRUE(engine->quitRequested());
}

// Tab, the arrows and the d-pad move the focus through the garage in reading order, the
// first press showing where it is; a tile on another page turns the strip to it, and a
// page turned by Right takes the focus along to the same place.
TEST_F(MenuKeysTest, TheFocusMovesInReadingOrderAndThePagesFollowIt) {
  ScratchDataDir data;
  Open("bikes");
  EXPECT_EQ(Focused(), "") << "no ring before a key";
  PressKey(Key::Up);  // shows the focus on the main button
  ASSERT_EQ(FocusedPath(), "Canvas/levelHolder/page1/btBike1/btBuy");
  // Back up the screen to its top, then round to the bottom row's last.
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    PressKey(Key::Up);
    seen.push_back(Focused());
  }
  const std::vector<std::string> expected = {"btNext",   "btPrev", "moneyPanel",
                                             "btConfig", "btBack", "btSiteMenu"};
  EXPECT_EQ(seen, expected);
  for (int i = 0; i < 6; ++i) PressKey(Key::PadDown);
  ASSERT_EQ(FocusedPath(), "Canvas/levelHolder/page1/btBike1/btBuy");
  // The strip reads page by page: the next tile is the next page's.
  PressKey(Key::Tab);
  EXPECT_EQ(FocusedPath(), "Canvas/levelHolder/page2/btBike2/btBuy");
  EXPECT_EQ(PageSwiper::currentPage, 2) << "the page follows the focus";
  PressKey(Key::PadUp);
  EXPECT_EQ(FocusedPath(), "Canvas/levelHolder/page1/btBike1/btBuy");
  EXPECT_EQ(PageSwiper::currentPage, 1);
  PressKey(Key::Right);
  EXPECT_EQ(PageSwiper::currentPage, 2) << "Right still turns the page";
  EXPECT_EQ(FocusedPath(), "Canvas/levelHolder/page2/btBike2/btBuy") << "and takes the focus";
  // A pointer hides the ring; the next key shows it where it was.
  engine->service<InputState>().PushPointer({1, PointerAction::Down, {5, 5}});
  engine->service<InputState>().PushPointer({1, PointerAction::Up, {5, 5}});
  Frames(1);
  EXPECT_EQ(Focused(), "");
  PressKey(Key::Tab);
  EXPECT_EQ(FocusedPath(), "Canvas/levelHolder/page2/btBike2/btBuy");
}

TEST_F(MenuKeysTest, TheLevelScreensPagesFollowTheFocus) {
  ScratchDataDir data;
  Open("levels");
  PressKey(Key::Tab);
  EXPECT_EQ(Focused(), "btLevel" + std::to_string(LevelManager::level));
  const int page = PageSwiper::currentPage;
  // On through the shown page's tiles to the next page's first.
  for (int i = 0; i < 40 && PageSwiper::currentPage == page; ++i) PressKey(Key::Tab);
  EXPECT_EQ(PageSwiper::currentPage, page + 1);
  const std::string onNext = Focused();
  EXPECT_TRUE(onNext.starts_with("btLevel")) << onNext;
  PressKey(Key::Left);
  EXPECT_EQ(PageSwiper::currentPage, page);
  EXPECT_TRUE(Focused().starts_with("btLevel"));
}

// A popup takes the keys from the screen under it: the arrows move in the popup and leave
// the garage's pages alone, Return presses its button, Escape closes it and no more.
TEST_F(MenuKeysTest, APopupTakesTheKeysAndEscapeClosesItFirst) {
  ScratchDataDir data;
  Open("bikes");
  Tap("btConfig");
  ASSERT_EQ(Top(), "popupConfig");
  Seconds(0.6);
  PressKey(Key::Right);
  EXPECT_EQ(PageSwiper::currentPage, 1) << "the pages under the popup stay";
  const std::string focused = FocusedPath();
  EXPECT_TRUE(focused.starts_with("Canvas/popupConfig/")) << focused;
  EXPECT_EQ(Focused(), "btOk") << "the popup's main button first";
  PressKey(Key::Tab);
  EXPECT_TRUE(FocusedPath().starts_with("Canvas/popupConfig/"));
  PressKey(Key::Escape);
  EXPECT_EQ(Top(), "");
  EXPECT_EQ(engine->activeSceneName(), "bikes");
  Frames(2);
  EXPECT_EQ(engine->activeSceneName(), "bikes") << "only the popup closed";
}

// A gamepad alone in the race's popups: the d-pad moves the focus, A presses, B leaves the
// pause popup without braking; the ring moves into a popup a key opened.
TEST_F(MenuKeysTest, AGamepadAnswersTheRacesPopups) {
  ScratchDataDir data;
  LaunchOptions::level = 1;
  ASSERT_TRUE(engine->LoadSceneNow("race"));
  Seconds(0.6);
  PressKey(Key::PadDown);
  EXPECT_EQ(Focused(), "btButtons");
  PressKey(Key::PadA);
  EXPECT_EQ(Top(), "");
  Seconds(3.2);
  ASSERT_TRUE(Game::raceStart);
  PressKey(Key::PadStart);
  ASSERT_TRUE(Game::pause);
  Seconds(0.6);
  PressKey(Key::PadRight);
  ASSERT_EQ(Focused(), "btResume");
  for (int i = 0; i < 6 && Focused() != "btConfig"; ++i) PressKey(Key::PadRight);
  ASSERT_EQ(Focused(), "btConfig");
  PressKey(Key::PadA);
  EXPECT_EQ(Top(), "popupConfig");
  Seconds(0.6);
  EXPECT_EQ(Focused(), "btOk") << "the ring went into the popup the key opened";
  PressKey(Key::PadA);
  EXPECT_FALSE(Game::pause) << "OK resumes the race";
  PressKey(Key::PadStart);
  ASSERT_TRUE(Game::pause);
  Bike* bike = engine->FindObject("bike")->GetComponent<Bike>();
  engine->service<InputState>().SetKey(Key::PadB, true);
  Frames(1);
  EXPECT_FALSE(Game::pause) << "B leaves the pause popup";
  EXPECT_FALSE(bike->braking) << "the press that resumed does not brake";
  engine->service<InputState>().SetKey(Key::PadB, false);
  Frames(1);
}

// A desktop without a touch screen: the race's touch buttons are hidden from the first
// frame and come back at a touch; a run without a window keeps them.
TEST_F(MenuKeysTest, TouchButtonsShowOnlyWhereThereIsTouch) {
  for (const bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "touch screen" : "no touch screen");
    FreshRun();
    ScratchDataDir data;
    engine->service<InputState>().SetHasTouchScreen(touch);
    LaunchOptions::level = 1;
    ASSERT_TRUE(engine->LoadSceneNow("race"));
    Frames(1);
    EXPECT_EQ(engine->FindObject("btAccelerate")->GetComponent<Image>()->enabled, touch);
    if (touch) continue;
    engine->FindObject("Game")->GetComponent<ButtonsManager>()->SetFirstControls(1);
    Frames(1);
    EXPECT_FALSE(engine->FindObject("btAccelerate")->GetComponent<Image>()->enabled);
    TapAt(CentreOf("btAccelerate"), 5);  // a first finger, where the throttle hides
    EXPECT_TRUE(engine->FindObject("btAccelerate")->GetComponent<Image>()->enabled);
  }
}

// The desktop's own window: with no touch screen the race opens without its touch
// buttons from the first frame, and Tab and the pad's Back and d-pad come in as keys.
TEST_F(MenuKeysTest, AWindowWithoutATouchScreenOpensTheRaceWithoutTouchButtons) {
  for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so"})
    dlopen((std::string("/usr/lib/x86_64-linux-gnu/dri/") + name).c_str(),
           RTLD_LAZY | RTLD_NODELETE);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  CommandLine line;
  std::string why;
  std::unique_ptr<FrontEnd> window = OpenDesktopFrontEnd(line, &why);
  unsetenv("SDL_VIDEODRIVER");
  if (!window) GTEST_SKIP() << "no offscreen SDL window: " << why;
  if (SDL_GetNumTouchDevices() > 0) GTEST_SKIP() << "this machine has a touch screen";
  ScratchDataDir data;
  window->Attach(*engine);
  EXPECT_FALSE(engine->service<InputState>().hasTouchScreen());
  LaunchOptions::level = 1;
  ASSERT_TRUE(engine->LoadSceneNow("race"));
  ASSERT_TRUE(window->PollEvents(*engine));
  Frames(1);
  EXPECT_FALSE(engine->FindObject("btAccelerate")->GetComponent<Image>()->enabled);
  EXPECT_TRUE(engine->FindObject("btAccelerate")->activeInHierarchy()) << "hidden, not gone";

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_TAB;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
  ASSERT_EQ(SDL_PushEvent(&pad), 1);
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
  ASSERT_EQ(SDL_PushEvent(&pad), 1);
  ASSERT_TRUE(window->PollEvents(*engine));
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(Key::Tab));
  EXPECT_TRUE(Input::GetKeyDown(Key::PadBack));
  EXPECT_TRUE(Input::GetKeyDown(Key::PadLeft));

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 4;
  finger.tfinger.x = finger.tfinger.y = 0.5f;
  ASSERT_EQ(SDL_PushEvent(&finger), 1);
  ASSERT_TRUE(window->PollEvents(*engine));
  EXPECT_TRUE(engine->service<InputState>().hasTouchScreen()) << "a touch came";
}

// Tilt steering is offered only where something can be tilted; elsewhere both choices are
// greyed out with the reason under them, in the player's language.
TEST_F(MenuKeysTest, TiltIsOfferedOnlyWithSomethingToTilt) {
  struct Case {
    bool tilt;
    int lang;
    const char* reason;
  };
  for (const Case c : {Case{false, 0, "NO TILT SENSOR OR GAMEPAD"},
                       Case{false, 1, "SEM SENSOR DE INCLINAÇÃO OU CONTROLE"}, Case{true, 0, ""}}) {
    SCOPED_TRACE(std::string(c.tilt ? "tilt" : "no tilt") + " lang " + std::to_string(c.lang));
    FreshRun();
    ScratchDataDir data;
    LaunchOptions::language = c.lang;
    engine->service<InputState>().SetTiltStandIn(c.tilt);
    LaunchOptions::level = 1;
    ASSERT_TRUE(engine->LoadSceneNow("race"));
    Seconds(0.6);
    EXPECT_EQ(engine->FindObject("btAccelerometer")->GetComponent<Button>()->interactable, c.tilt);
    const GameObject* reason = At("btAccelerometer/txtTiltReason");
    EXPECT_EQ(reason ? reason->GetComponent<Label>()->text : "", c.reason);
    PressKey(Key::Tab);
    EXPECT_EQ(Focused(), "btButtons") << "the buttons first, as a new player's default";
    PressKey(Key::Left);
    EXPECT_EQ(Focused(), c.tilt ? "btAccelerometer" : "btButtons");
    PressKey(Key::Return);
    EXPECT_EQ(Settings::Live()->controls, c.tilt ? 0 : 1);
    Seconds(3.2);
    engine->FindObject("Game")->GetComponent<ButtonsManager>()->PauseGame();
    Seconds(0.6);
    Tap("btConfig");
    Seconds(0.6);
    EXPECT_EQ(engine->FindObject("ToggleControls1")->GetComponent<Toggle>()->interactable, c.tilt);
    const GameObject* settingsReason = At("ToggleControls1/txtTiltReason");
    EXPECT_EQ(settingsReason ? settingsReason->GetComponent<Label>()->text : "", c.reason);
  }
}

// A script's fingers are a touch screen and its tilt something to tilt, declared before
// the first frame, so a window on a desktop with neither plays it as a phone would; keys
// alone leave the desktop as it is. `Tab` is a key scripts can name.
TEST(ScriptDevices, FingersAreATouchScreenAndATiltSomethingToTilt) {
  struct Case {
    const char* script;
    bool touch, tilt;
  };
  for (const Case c :
       {Case{"0 key-down Tab\n1 key-up Tab\n", false, false},
        Case{"0.5 tap btButtons\n", true, false}, Case{"0.5 drag btBrake 0 40\n", true, false},
        Case{"0 tilt 0.3\n2 press btWheelie\n", true, true}}) {
    SCOPED_TRACE(c.script);
    const ScriptParseResult parsed = ParseScript(c.script);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    InputState input;
    input.SetHasTouchScreen(false);
    ScriptPlayer(parsed.events).DeclareDevices(input);
    EXPECT_EQ(input.hasTouchScreen(), c.touch);
    EXPECT_EQ(input.hasTiltSource(), c.tilt);
    EXPECT_FALSE(input.hasAccelerometer()) << "a declared tilt is no sensor of its own";
  }
}

// Through the game binary: a yes to the intro's question ends the run there and then, well
// before the seconds it was given.
TEST(MenuKeysRun, AYesToTheQuitQuestionEndsTheRun) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "motovia-menukeys-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  const std::string command = "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER
                              "' --headless --scene intro "
                              "--seconds 30 --data-dir '" +
                              (dir / "data").string() +
                              "' --script '" MOTOVIA_TEST_DATA_DIR
                              "/menus/quit_from_intro.txt' --report '" +
                              (dir / "report.json").string() + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  const auto text = ReadWholeFile(dir / "report.json");
  ASSERT_TRUE(text);
  const Json report = Json::parse(*text);
  EXPECT_EQ(report["scene"], "intro");
  EXPECT_LT(report["unscaledTime"].get<double>(), 1.0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace motovia
