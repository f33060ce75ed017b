#include "app/GApp.h"
#include "host/w32file.h"
#include <vector>
