#include "game/GField.h"
