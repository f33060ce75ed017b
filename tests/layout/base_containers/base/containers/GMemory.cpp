#include "base/containers/GArray.h"
#include "base/text/GString.h"
