// Run by the build: writes what an install puts beside the game for the desktop, made by the
// game's own code, so none of it is kept by hand or can drift from the game:
//   OUT/motovia.6                            the manual page, from the command line's table
//   OUT/icons/hicolor/NxN/apps/ICON.png      the icon, drawn at each size asked for
//
//   motovia-install-files OUT ICON SIZE...
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "content/GameIcon.h"
#include "platform/app/CommandLine.h"
#include "platform/render/PngFile.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "motovia-install-files: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Fail("usage: motovia-install-files OUT ICON SIZE...");
  const fs::path out = argv[1];
  const std::string icon = argv[2];
  std::error_code ec;
  fs::create_directories(out, ec);
  {
    std::ofstream page(out / "motovia.6", std::ios::binary | std::ios::trunc);
    page << motovia::CommandLineManPage();
    if (!page.flush()) return Fail("cannot write " + (out / "motovia.6").string());
  }
  for (int i = 3; i < argc; ++i) {
    const std::string_view text = argv[i];
    int size = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (err != std::errc() || end != text.data() + text.size() || size < 16 || size > 1024)
      return Fail("\"" + std::string(text) + "\" is not an icon size of 16 to 1024");
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const fs::path dir = out / "icons" / "hicolor" / square / "apps";
    fs::create_directories(dir, ec);
    const motovia::Picture picture = motovia::DrawGameIcon(size);
    const motovia::RgbaImage image{picture.width, picture.height, picture.rgba};
    if (std::string why; !motovia::WritePng(dir / (icon + ".png"), image, &why)) return Fail(why);
  }
  return 0;
}
