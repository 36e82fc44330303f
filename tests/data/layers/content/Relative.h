// Climbs out by a relative path: refused.
#pragma once
#include "../Scripts/Game.h"
