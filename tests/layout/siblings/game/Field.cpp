#include "game/GField.h"
#include "gui/dialog/GDialog.h"
