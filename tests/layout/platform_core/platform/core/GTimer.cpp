#include "base/text/GString.h"
#include "platform/window/GAppWindow.h"
