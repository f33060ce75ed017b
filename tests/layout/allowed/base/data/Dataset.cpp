#include "base/containers/GArray.h"
#include "base/math/GRandom.h"
#include "base/text/GWideString.h"
