#include "game/field/GField.h"
#include "gui/dialog/GDialog.h"
