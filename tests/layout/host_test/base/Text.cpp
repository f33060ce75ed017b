#include "host/files/w32file.h"
#include "host/test/w32test.h"
