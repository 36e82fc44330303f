// The real time between a window's frames over a run, for the line the runner prints at its
// end (frames, median, p90, max). Kept in bins of 10 microseconds rather than one number a
// frame, so that an evening's play holds the same 40 KB as a short run and a frame costs no
// allocation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace motovia {

class FrameTimes {
 public:
  static constexpr double kBinsPerMs = 100;
  static constexpr int kBins = 10000;  // frames of 100 ms and longer share the last bin

  void Add(double ms);
  int64_t frames() const { return frames_; }
  // The time that `percent` of the frames took at most (nearest rank), to a bin's width
  // below. 0 without frames.
  double Percentile(int percent) const;
  double maxMs() const { return maxMs_; }
  // "Frame times over N frames: median A ms, p90 B ms, max C ms".
  std::string Summary() const;

 private:
  std::array<uint32_t, kBins> bins_{};
  int64_t frames_ = 0;
  double maxMs_ = 0;
};

}  // namespace motovia
