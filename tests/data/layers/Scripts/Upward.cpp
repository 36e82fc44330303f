// Reaches into the runner: refused.
#include "Scripts/Game.h"
#include "platform/app/Runner.h"
