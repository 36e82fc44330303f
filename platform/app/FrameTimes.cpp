#include "platform/app/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace motovia {

void FrameTimes::Add(double ms) {
  if (!(ms >= 0)) ms = 0;  // a clock that went back, or no number at all
  // A hair over, so that a time a whole number of bins long lands in its own bin.
  const double bin = std::floor(ms * kBinsPerMs + 1e-6);
  ++bins_[static_cast<size_t>(std::min(bin, static_cast<double>(kBins - 1)))];
  ++frames_;
  maxMs_ = std::max(maxMs_, ms);
}

double FrameTimes::Percentile(int percent) const {
  if (frames_ == 0) return 0;
  // The rank of the frame that many in a hundred are no slower than, 1 based.
  const int64_t rank = std::max<int64_t>(1, (frames_ * std::clamp(percent, 0, 100) + 99) / 100);
  int64_t seen = 0;
  for (int i = 0; i < kBins; ++i) {
    seen += bins_[static_cast<size_t>(i)];
    if (seen < rank) continue;
    // The last bin holds every long frame: the longest stands for them.
    return i == kBins - 1 ? maxMs_ : i / kBinsPerMs;
  }
  return maxMs_;
}

std::string FrameTimes::Summary() const {
  char line[160];
  std::snprintf(line, sizeof line,
                "Frame times over %lld frames: median %.2f ms, p90 %.2f ms, max %.2f ms",
                static_cast<long long>(frames_), Percentile(50), Percentile(90), maxMs_);
  return line;
}

}  // namespace motovia
