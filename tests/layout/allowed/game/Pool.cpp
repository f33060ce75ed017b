#include "graphics/anim/GRotoSprite.h"
#include "base/text/GString.h"
