#include "host/w32file.h"
#include "host/test/w32test.h"
