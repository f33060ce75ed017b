#pragma once
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseControl.h"
