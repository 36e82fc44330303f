// The game's icon, the one the desktop's menus and docks show: the road running away to a
// setting sun, seen over the bike's speedometer, as a ride looks from the seat. Drawn at
// each size it is asked for, so the small ones stay sharp instead of being scaled down.
#pragma once

#include "platform/render/PictureLibrary.h"

namespace motovia {

// A square picture of size by size pixels, its corners rounded off to transparency.
Picture DrawGameIcon(int size);

}  // namespace motovia
