#include "gui/core/GBaseApp.h"
#include "gui/controls/GButton.h"
#include "gui/text/GTextLabel.h"
