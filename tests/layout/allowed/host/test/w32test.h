#pragma once
#include "host/w32base.h"
