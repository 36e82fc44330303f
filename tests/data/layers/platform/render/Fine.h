// Stays in the engine layer: taken.
#pragma once
#include <vector>
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
