#include "game/curves/GMovement.h"
#include "graphics/surface/ColourRamp.h"
#include "game/balls/GSpritePool.h"
