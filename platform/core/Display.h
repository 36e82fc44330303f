// The main display as the device reports it: its native size in pixels and its density.
// The desktop front end fills it when it opens its window; headless runs keep the values
// of a plain 1280 x 720 screen at 96 dots per inch.
#pragma once

namespace motovia {

struct DisplayInfo {
  int nativeWidth = 1280;
  int nativeHeight = 720;
  float dpi = 96;
};

struct Display {
  static inline DisplayInfo main;
};

}  // namespace motovia
