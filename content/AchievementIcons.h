// The 28 achievement badges ("achiev" + the achievement's ID) and the locked badge
// ("achievLocked"), painted in code: a medal in its family's colour with the family's sign
// (clock, wheelie, money, flag, bike, overtaking cars, speedometer) and one star per tier.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/render/PictureLibrary.h"

namespace motovia {

// Adds every badge to a picture library's table of makers.
void AddAchievementIcons(std::map<std::string, std::function<Picture()>, std::less<>>& makers);

}  // namespace motovia
