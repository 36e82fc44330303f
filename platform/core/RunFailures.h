// What the game could not do for the player in this run and the player loses by (a save
// that did not land). The game reports it here and plays on; the app tells it outside the
// game: the runner prints each on stderr as it comes and ends such a run with a failure
// status. Kept for the whole run; ResetProgramState clears it.
#pragma once

#include <functional>
#include <string_view>

namespace motovia {

struct RunFailures {
  static inline int count = 0;  // reported so far in this run
  // Set by the app for the run; called with each failure as it is reported.
  static inline std::function<void(std::string_view)> onReport;

  static void Report(std::string_view what) {
    ++count;
    if (onReport) onReport(what);
  }
  static void Reset() {
    count = 0;
    onReport = nullptr;
  }
};

}  // namespace motovia
