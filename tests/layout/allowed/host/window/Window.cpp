#include "host/draw/w32gdi.h"
#include "host/files/w32file.h"
#include "host/shell/w32msgbox.h"
