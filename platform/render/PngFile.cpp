/*
 * RGBA pictures are turned into PNG files and back through stb, with rows bottom up in memory both
 * ways. Writing encodes the whole picture into memory first, so the target is not touched if
 * encoding fails.
 */
#include "platform/render/PngFile.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/storage/AtomicFile.h"

namespace motovia {

namespace {
// The encoder's output callback: it adds to the vector passed as context, so output arriving in
// several pieces joins up in order.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string* error) {
  const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) {
    if (error) *error = "the picture is empty";
    return false;
  }
  std::vector<uint8_t> png;
  // Rows are bottom up; PNG wants them top down, so hand them over from the last row up
  // with a negative stride.
  const int stride = image.width * 4;
  // For a picture 2 wide and 3 high the stride is 8: rows are read from bytes 16, 8 and 0.
  const uint8_t* lastRow = image.rgba.data() + static_cast<size_t>(image.height - 1) * stride;
  if (!stbi_write_png_to_func(&Append, &png, image.width, image.height, 4, lastRow, -stride)) {
    if (error) *error = "the picture could not be encoded";
    return false;
  }
  std::string why;
  if (!WriteFileAtomically(file, std::string(png.begin(), png.end()), &why)) {
    if (error) *error = "cannot write " + file.string() + ": " + why;
    return false;
  }
  return true;
}

RgbaImage ReadPng(const std::filesystem::path& file) {
  RgbaImage image;
  int channels = 0;
  // A setting of stb itself, not of this call: it stays on for later loads.
  stbi_set_flip_vertically_on_load(1);
  // Asking for 4 channels makes the data RGBA whatever the file holds, which the size copied below
  // relies on; channels receives the file's own count.
  unsigned char* data = stbi_load(file.string().c_str(), &image.width, &image.height, &channels, 4);
  if (!data) return {};
  image.rgba.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace motovia
