#include "host/core/w32base.h"
#include "host/window/w32window.h"
