// Uses the engine layer and the game: taken.
#include "Scripts/Game.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
