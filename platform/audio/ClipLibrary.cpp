/*
 * Keeps one process-wide list of makers behind a mutex and answers a clip name by trying them in
 * turn.
 */
#include "platform/audio/ClipLibrary.h"

#include <mutex>

namespace motovia {

namespace {

struct ClipMakers {
  std::mutex mutex;
  std::vector<ClipMaker> makers;
};

ClipMakers& Makers() {
  static ClipMakers makers;
  return makers;
}

}  // namespace

void AddClipMaker(ClipMaker maker) {
  std::lock_guard lock(Makers().mutex);
  Makers().makers.push_back(std::move(maker));
}

ClipSamples MakeClip(std::string_view name) {
  std::vector<ClipMaker> makers;
  {
    // Copied under the lock but called outside it, so a maker may call AddClipMaker or MakeClip
    // without deadlock.
    std::lock_guard lock(Makers().mutex);
    makers = Makers().makers;
  }
  for (const ClipMaker& maker : makers)
    if (std::optional<ClipSamples> clip = maker(name)) return *std::move(clip);
  return {};
}

}  // namespace motovia
