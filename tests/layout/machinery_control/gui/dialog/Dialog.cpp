#include "gui/core/GBaseControl.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/looks/GStButtonAnimator.h"
