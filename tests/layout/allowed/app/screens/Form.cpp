#include "app/core/GGameApp.h"
#include "app/looks/GTextIndicator.h"
#include "app/online/GMultiplayerClient.h"
