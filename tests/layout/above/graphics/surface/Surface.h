#pragma once
#include "graphics/surface/GImage.h"
#include "gui/GBaseControl.h"
