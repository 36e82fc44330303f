// What the device the game runs on can do for the player beyond the game itself: leave or
// enter fullscreen, hand the saved game out as a file and take one back. The front end
// that opens the window fills it in for as long as it runs; headless runs have none, and
// the settings popup shows only the buttons whose action the device has.
#pragma once

namespace motovia {

class PlatformActions {
 public:
  virtual ~PlatformActions() = default;
  virtual bool canToggleFullscreen() const { return false; }
  virtual void ToggleFullscreen() {}
  virtual bool hasSaveTransfer() const { return false; }
  // The saved game as a file the player keeps.
  virtual void DownloadSave() {}
  // A file the player picks becomes the saved game.
  virtual void UploadSave() {}

  // Null when the run has no window to act on.
  static PlatformActions* Current() { return current_; }
  // The front end's own, or null as it closes.
  static void Set(PlatformActions* actions) { current_ = actions; }

 private:
  static inline PlatformActions* current_ = nullptr;
};

}  // namespace motovia
