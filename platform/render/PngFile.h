// PNG pictures in and out, for screenshots and the tests that look at them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace motovia {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows bottom up
};

// Writes through a temporary file renamed into place, so a failed write never leaves half
// a picture; false with the reason in *error.
bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string* error);
// Reads a PNG; an empty image when it cannot be read.
RgbaImage ReadPng(const std::filesystem::path& file);

}  // namespace motovia
