// Gamepads through the desktop window, with SDL's virtual joysticks standing in for pads
// plugged into the machine: one plugged in mid-race rides at once, and one SDL does not know
// rides once the settings folder's gamecontrollerdb.txt (the community file's format)
// describes it.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Scripts/Bike.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/Game.h"
#include "platform/core/LaunchOptions.h"
#include "platform/desktop/DesktopWindow.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

class GamepadTest : public EngineTest {
 protected:
  GamepadTest() : EngineTest(MOTOVIA_SCENES_DIR) {
    std::string pattern = (fs::temp_directory_path() / "motovia-pads-XXXXXX").string();
    config = ::mkdtemp(pattern.data());
    // The GL drivers stay loaded for the sanitizers' leak report.
    for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so"})
      dlopen((std::string("/usr/lib/x86_64-linux-gnu/dri/") + name).c_str(),
             RTLD_LAZY | RTLD_NODELETE);
  }
  ~GamepadTest() override {
    window.reset();
    fs::remove_all(config);
  }

  bool OpenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // A hidden window never has the focus, without which SDL keeps a pad's presses back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    std::string why;
    window = DesktopWindow::Open(
        WindowOptions{.width = 640, .height = 360, .hidden = true, .configDir = config}, &why);
    unsetenv("SDL_VIDEODRIVER");
    if (!window) skipped = "no offscreen SDL window: " + why;
    return window != nullptr;
  }
  // A pad of that kind plugged in now; its device index, or -1.
  static int Plug(SDL_JoystickType type, const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.vendor_id = 0x1d79;
    desc.product_id = 0x0301;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
  }
  void RaceUnderWay() {
    LaunchOptions::level = 1;
    ASSERT_TRUE(engine->LoadSceneNow("race"));
    Frames(1);
    engine->FindObject("Game")->GetComponent<ButtonsManager>()->SetFirstControls(1);
    Seconds(3.5);
    ASSERT_TRUE(Game::raceStart);
  }
  // The pad's bottom face button pressed (or let go), taken in by the window, and a frame.
  void PressA(SDL_Joystick* joystick, bool down, int button) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    SDL_JoystickUpdate();
    window->PollEvents(*engine);
    Frames(1);
  }
  Bike& TheBike() { return *engine->FindObject("bike")->GetComponent<Bike>(); }

  fs::path config;
  std::unique_ptr<DesktopWindow> window;
  std::string skipped;
};

TEST_F(GamepadTest, APadPluggedInMidRaceRidesAtOnce) {
  if (!OpenWindow()) GTEST_SKIP() << skipped;
  engine->SetScreenSize(640, 360);
  RaceUnderWay();
  const int index = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Motovia Virtual Pad");
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_TRUE(joystick);
  window->PollEvents(*engine);
  Frames(1);
  EXPECT_TRUE(LogHas("Gamepad connected: "));
  EXPECT_FALSE(TheBike().accelerating);
  PressA(joystick, true, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(TheBike().accelerating) << "the new pad's A is the throttle";
  PressA(joystick, false, SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(TheBike().accelerating);
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
}

TEST_F(GamepadTest, APadSdlDoesNotKnowRidesOnceTheSettingsFolderDescribesIt) {
  // Its identity first, as the community file names pads.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const int first = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, "Motovia Unknown Pad");
  ASSERT_GE(first, 0) << SDL_GetError();
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(first), guid, sizeof guid);
  EXPECT_FALSE(SDL_IsGameController(first)) << "SDL knows it without the file";
  SDL_JoystickDetachVirtual(first);
  std::ofstream(config / "gamecontrollerdb.txt")
      << "# pads the game's players added\n"
      << guid << ",Motovia Unknown Pad,a:b3,b:b2,x:b1,y:b0,start:b4,platform:Linux,\n";
  if (!OpenWindow()) GTEST_SKIP() << skipped;
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  engine->SetScreenSize(640, 360);
  RaceUnderWay();
  window->PollEvents(*engine);  // the window's notes reach the game's log
  EXPECT_TRUE(
      LogHas("Gamepads: 1 mapping added from " + (config / "gamecontrollerdb.txt").string()));
  const int index = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, "Motovia Unknown Pad");
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_TRUE(joystick);
  window->PollEvents(*engine);
  Frames(1);
  EXPECT_TRUE(LogHas("Gamepad connected: Motovia Unknown Pad"));
  PressA(joystick, true, 3);  // its fourth button is the bottom face button, as the file says
  EXPECT_TRUE(TheBike().accelerating);
  PressA(joystick, false, 3);
  EXPECT_FALSE(TheBike().accelerating);
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
}

}  // namespace
}  // namespace motovia
