#include "tools/lib/PackWriter.h"
