#pragma once
// Test controls of the host layer: everything a test needs to run the program
// headless and deterministically. Only tests and test tools include this.

#include "host/test/w32test_atomic.h"
#include "host/test/w32test_audio.h"
#include "host/test/w32test_clock.h"
#include "host/test/w32test_dialogs.h"
#include "host/test/w32test_display.h"
#include "host/test/w32test_flash.h"
#include "host/test/w32test_gdi.h"
#include "host/test/w32test_msgbox.h"
#include "host/test/w32test_system.h"
#include "host/test/w32test_window.h"
