#include "graphics/anim/GRotoSprite.h"
#include "base/GString.h"
