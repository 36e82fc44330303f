#include "platform/render/PictureLibrary.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "platform/core/Engine.h"

namespace motovia {

namespace {

struct PictureShelf {
  std::mutex mutex;
  std::map<std::string, PictureMaker, std::less<>> makers;
  std::vector<std::pair<std::string, std::function<Picture(std::string_view)>>> families;
  std::map<std::string, Picture, std::less<>> painted;
  std::set<std::string, std::less<>> released;  // painted, pixels let go of
  std::set<std::string, std::less<>> unknown;
};

// Built on the first call, so registering works however early in start-up it happens.
PictureShelf& Shelf() {
  static PictureShelf shelf;
  return shelf;
}

// The family whose prefix is the longest that name starts with; null for none.
const std::function<Picture(std::string_view)>* FamilyOf(const PictureShelf& shelf,
                                                         std::string_view name) {
  // Points into the families list, which may move when it grows: use the result only under the
  // lock, or copy what it points to.
  const std::function<Picture(std::string_view)>* best = nullptr;
  size_t bestLength = 0;
  // With equal lengths the later registration wins, so registering a prefix again overrides the
  // earlier painter.
  for (const auto& [prefix, maker] : shelf.families)
    if (name.starts_with(prefix) && prefix.size() >= bestLength) {
      best = &maker;
      bestLength = prefix.size();
    }
  return best;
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
  shelf.released.erase(name);
  shelf.makers.insert_or_assign(std::move(name), std::move(maker));
}

void RegisterPictureFamily(std::string prefix, std::function<Picture(std::string_view)> maker) {
  PictureShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  shelf.families.emplace_back(std::move(prefix), std::move(maker));
}

bool IsBuiltInPictureName(std::string_view name) {
  PictureShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  return shelf.makers.contains(name) || FamilyOf(shelf, name);
}

const Picture& BuiltInPicture(std::string_view name) {
  PictureShelf& shelf = Shelf();
  PictureMaker maker;
  {
    std::lock_guard lock(shelf.mutex);
    if (auto it = shelf.painted.find(name);
        it != shelf.painted.end() && !shelf.released.contains(name))
      return it->second;
    auto found = shelf.makers.find(name);
    if (found != shelf.makers.end()) {
      maker = found->second;
    } else if (const auto* family = FamilyOf(shelf, name)) {
      maker = [family = *family, n = std::string(name)] { return family(n); };
    } else {
      if (shelf.unknown.emplace(name).second && Engine::HasCurrent())
        Engine::Current().Log("No picture called \"" + std::string(name) + "\"; drawing white");
      return White();
    }
  }
  // Painted outside the lock, so that a painter may start from another picture. Two
  // threads asking at once paint twice; the first picture kept is the one every caller gets.
  // A picture whose pixels were let go of is painted again into its old place, so that
  // whoever kept it finds it whole.
  Picture picture = maker();
  std::lock_guard lock(shelf.mutex);
  if (auto it = shelf.painted.find(name); it != shelf.painted.end()) {
    if (auto gone = shelf.released.find(name); gone != shelf.released.end()) {
      shelf.released.erase(gone);
      it->second = std::move(picture);
    }
    return it->second;
  }
  return shelf.painted.emplace(std::string(name), std::move(picture)).first->second;
}

void ReleasePicturePixels(std::string_view name) {
  PictureShelf& shelf = Shelf();
  std::lock_guard lock(shelf.mutex);
  auto it = shelf.painted.find(name);
  if (it == shelf.painted.end() || shelf.released.contains(name)) return;
  std::vector<uint8_t>().swap(it->second.rgba);
  shelf.released.emplace(name);
}

TexelRect OpaqueCore(const Picture& p, int inset) {
  const int w = p.width, h = p.height;
  if (w <= 0 || h <= 0 || p.rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    return {};
  // Row by row, how many opaque texels stand in each column up to it; the largest
  // rectangle under that skyline, found with a stack of rising heights, is the best one
  // whose top is this row.
  std::vector<int> up(static_cast<size_t>(w), 0);
  // Column indices whose heights rise strictly from bottom to top.
  std::vector<int> stack;
  TexelRect best;
  long long bestArea = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t alpha =
          (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3;
      up[static_cast<size_t>(x)] = p.rgba[alpha] == 255 ? up[static_cast<size_t>(x)] + 1 : 0;
    }
    stack.clear();
    // The extra step at x == w has height 0, which pops every column still waiting, so rectangles
    // reaching the right edge are measured too.
    for (int x = 0; x <= w; ++x) {
      const int height = x < w ? up[static_cast<size_t>(x)] : 0;
      while (!stack.empty() && up[static_cast<size_t>(stack.back())] >= height) {
        const int tall = up[static_cast<size_t>(stack.back())];
        stack.pop_back();
        // Everything between the column now on top and this one was at least as tall, so the
        // rectangle starts just past it. With heights 2, 3, 1, column 2 pops the 3 (area 3, from
        // 1) and then the 2 (area 4, from 0); the final step offers 1 * 3, and 4 stays best.
        const int from = stack.empty() ? 0 : stack.back() + 1;
        const long long area = static_cast<long long>(tall) * (x - from);
        if (area > bestArea) {
          bestArea = area;
          best = {from, y + 1 - tall, x, y + 1};
        }
      }
      stack.push_back(x);
    }
  }
  if (bestArea == 0) return {};
  // A core narrower than twice the inset comes out crossed, which empty() reports: columns 5 to 8
  // with an inset of 2 give 7 to 6.
  return {best.x0 + inset, best.y0 + inset, best.x1 - inset, best.y1 - inset};
}

TexelRect VisibleBox(const Picture& p, int outset) {
  const int w = p.width, h = p.height;
  if (w <= 0 || h <= 0 || p.rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    return {};
  TexelRect box{w, h, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t alpha =
          (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3;
      if (p.rgba[alpha] == 0) continue;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
             std::max(box.y1, y + 1)};
    }
  if (box.empty()) return {};
  return {std::max(0, box.x0 - outset), std::max(0, box.y0 - outset), std::min(w, box.x1 + outset),
          std::min(h, box.y1 + outset)};
}

}  // namespace motovia
