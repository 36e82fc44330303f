// The desktop window comes back as the player left it: opened at the size the settings
// folder's window.json keeps, full screen kept when it was toggled, and a run told its size
// leaves the file alone; a damaged file opens the window at its defaults with one line.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/WindowState.h"
#include "platform/storage/AtomicFile.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// Each test works on a settings folder of its own, holding the window's state file. A test writes
// that file, opens a hidden window through OpenWindow with restoring on or off, pushes key events
// through SDL's queue, then reads the file back through Kept to see what the window left there.
class WindowPlaceTest : public EngineTest {
 protected:
  WindowPlaceTest() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "motovia-window-XXXXXX").string();
    config = ::mkdtemp(pattern.data());
    // The handles are dropped and a missing driver is ignored; RTLD_NODELETE keeps a loaded one
    // mapped even after a later dlclose.
    for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so"})
      dlopen((std::string("/usr/lib/x86_64-linux-gnu/dri/") + name).c_str(),
             RTLD_LAZY | RTLD_NODELETE);
  }
  ~WindowPlaceTest() override { fs::remove_all(config); }

  std::unique_ptr<DesktopWindow> OpenWindow(bool restore) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string why;
    auto window = DesktopWindow::Open(WindowOptions{.width = 640,
                                                    .height = 360,
                                                    .hidden = true,
                                                    .configDir = config,
                                                    .restoreState = restore},
                                      &why);
    // Unset again at once, so that the driver choice doesn't leak into later code in this process.
    unsetenv("SDL_VIDEODRIVER");
    // GTEST_SKIP only returns from the function it stands in, so the reason is stored here for the
    // test body to skip with.
    if (!window) skipped = "no offscreen SDL window: " + why;
    return window;
  }
  // Empty when the file can't be read or doesn't parse, so callers assert on it before looking at
  // fields.
  std::optional<WindowState> Kept() {
    const auto text = ReadWholeFile(config / WindowState::kFileName);
    std::string why;
    return text ? WindowState::Parse(*text, &why) : std::nullopt;
  }

  fs::path config;
  std::string skipped;
};

TEST_F(WindowPlaceTest, TheWindowOpensAsItWasLeftAndKeepsFullScreen) {
  WindowState left;
  left.width = 800;
  left.height = 500;
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // window opens.
  std::ofstream(config / WindowState::kFileName) << left.ToText();
  {
    // The window is destroyed with this block, so the file is read only after anything written at
    // closing.
    auto window = OpenWindow(true);
    if (!window) GTEST_SKIP() << skipped;
    EXPECT_EQ(window->pixelWidth(), 800);
    EXPECT_EQ(window->pixelHeight(), 500);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    window->PollEvents(*engine);
  }
  const std::optional<WindowState> kept = Kept();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->fullscreen);
  EXPECT_EQ(kept->width, 800) << "full screen keeps the size to come back to";
  EXPECT_EQ(kept->height, 500);
}

TEST_F(WindowPlaceTest, ARunToldItsSizeOpensAtItAndADamagedFileCostsOneLine) {
  // The kept width of 800 differs from the 640 asked for, so the checks can tell which one won.
  std::ofstream(config / WindowState::kFileName) << R"({"width": 800, "height": 500})";
  {
    auto window = OpenWindow(false);
    if (!window) GTEST_SKIP() << skipped;
    EXPECT_EQ(window->pixelWidth(), 640);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    window->PollEvents(*engine);
  }
  // F11 was pressed in that run too, yet neither the size nor the full screen flag in the file may
  // change.
  ASSERT_TRUE(Kept());
  EXPECT_EQ(Kept()->width, 800) << "left as it was";
  EXPECT_FALSE(Kept()->fullscreen);

  // Opening the stream truncates the file, so none of the valid text remains.
  std::ofstream(config / WindowState::kFileName) << "{ broken";
  auto window = OpenWindow(true);
  if (!window) GTEST_SKIP() << skipped;
  EXPECT_EQ(window->pixelWidth(), 640);
  window->PollEvents(*engine);
  EXPECT_TRUE(LogHas("Window: " + (config / WindowState::kFileName).string() +
                     " is ignored: not a JSON object"));
}

}  // namespace
}  // namespace motovia
