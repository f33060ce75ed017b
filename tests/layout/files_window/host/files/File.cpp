#include "host/core/w32handle.h"
#include "host/system/w32time.h"
#include "host/window/w32queue.h"
