// The daily reward, on a scene object of the garage: once per local calendar day, when the
// player owns a bike, 500 to 890 money with a popup.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class DailyReward : public Behaviour {
 public:
  static void Describe(TypeBuilder<DailyReward>& b);

  std::string day;    // two digits
  std::string month;  // two digits
  std::string year;   // at least three digits
  std::string date;   // year + month + day
  int dateInt = 0;
  // Kept for the whole run: the last reward given, which its popup shows.
  static inline float reward = 0;

  void Start() override;
  void SetDate();
  void CheckGiveReward();
};

}  // namespace motovia
