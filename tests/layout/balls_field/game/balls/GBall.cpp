#include "game/config/GGameConfig.h"
#include "game/particles/GParticleSystem.h"
#include "game/field/GBallGrid.h"
