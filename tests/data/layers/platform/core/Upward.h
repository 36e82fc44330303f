// Reaches up into the game: refused.
#pragma once
#include "platform/core/Engine.h"
#include "Scripts/Game.h"
