#include "gui/core/GControlFactory.h"
#include "gui/text/GTextLabel.h"
#include "gui/dialog/GDialogStack.h"
