#include "platform/core/GRect.h"
#include "platform/files/PlatformUtils.h"
#include "platform/sound/GSoundEngine.h"
