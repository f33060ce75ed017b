#pragma once
#include "host/core/w32base.h"
