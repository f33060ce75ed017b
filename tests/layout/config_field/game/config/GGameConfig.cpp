#include "base/data/GCfgTree.h"
#include "game/field/GField.h"
