#include "platform/render/Quality.h"

namespace motovia {

namespace {

struct Preset {
  float renderScale, sceneryDistance, smallestPixels, detailScale;
};
// Low, medium, high. Medium draws the world at three quarters of the screen's width and
// height (some 56 % of its pixels), between low's quarter and high's whole: with two cores
// a software renderer's time goes on the pixels.
constexpr Preset kPresets[] = {{0.5f, 500, 3, 3}, {0.75f, 900, 1.5f, 2}, {1, 0, 0, 1}};

}  // namespace

void Quality::Apply(QualityPreset p) {
  preset = p;
  const Preset& knobs = kPresets[static_cast<int>(p)];
  renderScale = knobs.renderScale;
  sceneryDistance = knobs.sceneryDistance;
  smallestPixels = knobs.smallestPixels;
  detailScale = knobs.detailScale;
}

std::optional<QualityPreset> Quality::Parse(std::string_view name) {
  if (name == "low") return QualityPreset::Low;
  if (name == "medium") return QualityPreset::Medium;
  if (name == "high") return QualityPreset::High;
  return std::nullopt;
}

const char* Quality::Name(QualityPreset p) {
  switch (p) {
    case QualityPreset::Low:
      return "low";
    case QualityPreset::Medium:
      return "medium";
    case QualityPreset::High:
      break;
  }
  return "high";
}

std::optional<QualityPreset> Quality::FromStored(int value) {
  if (value < 0 || value > 2) return std::nullopt;
  return static_cast<QualityPreset>(value);
}

}  // namespace motovia
