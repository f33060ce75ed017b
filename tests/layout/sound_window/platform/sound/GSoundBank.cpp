#include "platform/core/GTimer.h"
#include "platform/files/PlatformUtils.h"
#include "platform/window/GBackBuffer.h"
