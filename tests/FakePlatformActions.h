// A device for tests that offers the actions it is told to and counts what was asked of
// it; it stands in as the device's actions for as long as it lives.
#pragma once

#include "platform/core/PlatformActions.h"

namespace motovia {

class FakePlatformActions : public PlatformActions {
 public:
  FakePlatformActions(bool fullscreen, bool saveTransfer)
      : fullscreen_(fullscreen), saveTransfer_(saveTransfer) {
    PlatformActions::Set(this);
  }
  ~FakePlatformActions() override {
    if (PlatformActions::Current() == this) PlatformActions::Set(nullptr);
  }
  FakePlatformActions(const FakePlatformActions&) = delete;
  FakePlatformActions& operator=(const FakePlatformActions&) = delete;

  bool canToggleFullscreen() const override { return fullscreen_; }
  void ToggleFullscreen() override { ++toggles; }
  bool hasSaveTransfer() const override { return saveTransfer_; }
  void DownloadSave() override { ++downloads; }
  void UploadSave() override { ++uploads; }

  int toggles = 0, downloads = 0, uploads = 0;

 private:
  bool fullscreen_, saveTransfer_;
};

}  // namespace motovia
