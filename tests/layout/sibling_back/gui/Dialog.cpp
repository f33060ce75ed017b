#include "game/field/GField.h"
