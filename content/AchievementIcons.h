// The 28 achievement badges ("achiev" + the achievement's ID) and the locked badge
// ("achievLocked"), painted in code: a medal in its family's colour with the family's sign
// (clock, wheelie, money, flag, bike, overtaking cars, speedometer) and one star per tier.
#pragma once

namespace motovia {

// Gives the picture library a painter for every badge; part of RegisterContent.
void RegisterAchievementIcons();

}  // namespace motovia
