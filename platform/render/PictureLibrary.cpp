#include "platform/render/PictureLibrary.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/core/Engine.h"

namespace motovia {

namespace {

struct PictureShelf {
  std::mutex mutex;
  std::map<std::string, PictureMaker, std::less<>> makers;
  std::map<std::string, Picture, std::less<>> painted;
  std::set<std::string, std::less<>> unknown;
};

PictureShelf& Shelf() {
  static PictureShelf shelf;
  return shelf;
}

const Picture& White() {
  static const Picture white{4, 4, std::vector<uint8_t>(4 * 4 * 4, 255), true};
  return white;
}

}  // namespace

void RegisterPicture(std::string name, PictureMaker maker) {
  PictureShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  shelf.painted.erase(name);
  shelf.makers.insert_or_assign(std::move(name), std::move(maker));
}

bool IsBuiltInPictureName(std::string_view name) {
  PictureShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  return shelf.makers.contains(name);
}

const Picture& BuiltInPicture(std::string_view name) {
  PictureShelf& shelf = Shelf();
  PictureMaker maker;
  {
    std::lock_guard lock(shelf.mutex);
    if (auto it = shelf.painted.find(name); it != shelf.painted.end()) return it->second;
    auto found = shelf.makers.find(name);
    if (found == shelf.makers.end()) {
      if (shelf.unknown.emplace(name).second && Engine::HasCurrent())
        Engine::Current().Log("No picture called \"" + std::string(name) + "\"; drawing white");
      return White();
    }
    maker = found->second;
  }
  // Painted outside the lock, so that a painter may start from another picture. Two
  // threads asking at once paint twice; the first picture kept is the one every caller gets.
  Picture picture = maker();
  std::lock_guard lock(shelf.mutex);
  return shelf.painted.emplace(std::string(name), std::move(picture)).first->second;
}

}  // namespace motovia
