#include "game/balls/GBall.h"
#include "game/config/GGameConfig.h"
#include "game/particles/GParticleSystem.h"
