// The settings popup's buttons for what the device itself does: fullscreen where the window
// can go fullscreen, the saved game to a file and back where the device offers it (a web
// page); none in a headless run. Shown ones share their row, centred, inside the popup, and
// a tap asks the device once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/ButtonsManager.h"
#include "Scripts/PopupManager.h"
#include "platform/core/LaunchOptions.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"
#include "tests/FakePlatformActions.h"

namespace motovia {
namespace {

constexpr const char* kRow[] = {"btFullscreen", "btSaveDownload", "btSaveUpload"};

class DeviceActionsTest : public EngineTest {
 protected:
  DeviceActionsTest() : EngineTest(MOTOVIA_SCENES_DIR) { LaunchOptions::language = 0; }

  void OpenSettings(const char* scene) {
    FreshRun();
    ASSERT_TRUE(engine->LoadSceneNow(scene));
    Seconds(1);
    engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupConfig();
    Seconds(0.7);
    ASSERT_TRUE(At("popupConfig/content/btOk")) << "the settings popup is open";
  }
  ScreenRect Area(const std::string& path) {
    return *engine->service<UiSystem>().ScreenRectOf(*At(path));
  }
};

TEST_F(DeviceActionsTest, TheSettingsShowOnlyWhatTheDeviceCanDoInATidyRow) {
  const struct {
    const char* device;
    bool hasDevice, fullscreen, transfer;
  } cases[] = {
      {"headless", false, false, false},
      {"desktop window", true, true, false},
      {"web page", true, true, true},
      {"phone page without fullscreen", true, false, true},
  };
  for (const char* scene : {"bikes", "race"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.device) + " in " + scene);
      std::unique_ptr<FakePlatformActions> device;
      if (c.hasDevice) device = std::make_unique<FakePlatformActions>(c.fullscreen, c.transfer);
      OpenSettings(scene);
      const bool wanted[] = {c.fullscreen, c.transfer, c.transfer};
      std::vector<ScreenRect> shown;
      for (size_t i = 0; i < std::size(kRow); ++i) {
        const std::string path = std::string("popupConfig/content/") + kRow[i];
        EXPECT_EQ(At(path) != nullptr, wanted[i]) << kRow[i];
        if (At(path)) shown.push_back(Area(path));
      }
      if (shown.empty()) continue;
      // In one row, left to right without gaps of a missing button, centred on the popup,
      // inside it and between the buttons above and the OK button below.
      const ScreenRect content = Area("popupConfig/content");
      const ScreenRect above = Area("popupConfig/content/btTextSize");
      const ScreenRect below = Area("popupConfig/content/btOk");
      for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FLOAT_EQ(shown[i].min.y, shown[0].min.y);
        EXPECT_LT(shown[i].max.y, above.min.y);
        EXPECT_GT(shown[i].min.y, below.max.y);
        EXPECT_GE(shown[i].min.x, content.min.x);
        EXPECT_LE(shown[i].max.x, content.max.x);
        if (i > 0) {
          EXPECT_LT(shown[i - 1].max.x, shown[i].min.x);
        }
      }
      const float middle = (shown.front().min.x + shown.back().max.x) / 2;
      EXPECT_NEAR(middle, content.center().x, 1.0f);
    }
}

TEST_F(DeviceActionsTest, EachButtonAsksTheDeviceOnceAndTheSettingsStayOpen) {
  FakePlatformActions device(true, true);
  OpenSettings("bikes");
  Tap("popupConfig/content/btFullscreen");
  EXPECT_EQ(device.toggles, 1);
  Tap("popupConfig/content/btSaveDownload");
  EXPECT_EQ(device.downloads, 1);
  Tap("popupConfig/content/btSaveUpload");
  EXPECT_EQ(device.uploads, 1);
  EXPECT_EQ(device.toggles + device.downloads + device.uploads, 3) << "one action a tap";
  EXPECT_TRUE(At("popupConfig/content/btOk")) << "the popup is still open";
}

// A device that gives up an action (the page lost its fullscreen permission) is not asked
// for it, even by a stale button.
TEST_F(DeviceActionsTest, AnActionTheDeviceLacksIsNeverAsked) {
  FakePlatformActions device(false, false);
  OpenSettings("bikes");
  GameObject* handler = engine->FindObject("popupConfig");
  ASSERT_NE(handler, nullptr);
  ButtonsManager* buttons = handler->GetComponent<ButtonsManager>();
  ASSERT_NE(buttons, nullptr);
  buttons->ToggleFullscreen();
  buttons->DownloadSave();
  buttons->UploadSave();
  EXPECT_EQ(device.toggles + device.downloads + device.uploads, 0);
}

}  // namespace
}  // namespace motovia
