#include "platform/render/Quality.h"

namespace motovia {

void Quality::Apply(QualityPreset p) {
  preset = p;
  switch (p) {
    case QualityPreset::Low:
      renderScale = 0.5f;
      sceneryDistance = 500;
      smallestPixels = 3;
      detailScale = 3;
      break;
    // Full resolution: on a software renderer stretching a smaller picture over the screen
    // costs more than the pixels it saves, until they are a quarter.
    case QualityPreset::Medium:
      renderScale = 1;
      sceneryDistance = 900;
      smallestPixels = 1.5f;
      detailScale = 2;
      break;
    case QualityPreset::High:
      renderScale = 1;
      sceneryDistance = 0;
      smallestPixels = 0;
      detailScale = 1;
      break;
  }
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
