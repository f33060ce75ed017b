#include "app/GApp.h"
#include "host/files/w32file.h"
#include <vector>
