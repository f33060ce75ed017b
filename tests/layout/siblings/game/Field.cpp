#include "game/GField.h"
#include "gui/GDialog.h"
