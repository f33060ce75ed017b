#pragma once
// Files, messages to the user, keys, shell links and file dialogs, as free
// functions over the host layer. Several of them open files under the base
// folder, a process-wide path prefix: empty in the game, so its data paths are
// relative to the working folder, and the game's folder in the screensaver.
// The base folder and the whole-file reads live in base/data/FileReading.h, as the
// XML dataset of the base library loads its files through them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/data/FileReading.h"
#include "host/core/w32base.h"

// Shows `text` in the task-modal information box captioned "Alert" over the
// active window and returns the box's result once it is closed. A quit
// request pending when it opens is held back and posted again afterwards, so
// the program still ends; the caller goes on with its own failure result.
int AlertBox(const char* text);

// The game's code (1-29) for a virtual-key code or clipboard pseudo-key
// (0x8000 copy, 0x8001 paste, 0x8002 cut), 0 for a key the game ignores.
int MapGameKey(int key);

// Opens a link or document with the desktop's handler, maximised; a result
// above 32 means it opened.
HINSTANCE ShellOpen(const char* target);

// The length of the file `name`, opened as given (without the base folder),
// cut to its low 32 bits; -1 when it cannot be opened.
int32_t GetFileLength(const char* name);

// Creates the folder base folder + name; false when it exists already or
// cannot be made.
bool MakeDirectory(const char* name);

// Lets the user pick a file to open (or, with `save`, to save). `filter` is
// pairs of zero-terminated description and ";"-separated patterns ended by an
// empty description. On a choice, the full path goes to `path` and the name
// to `name` (each host::kPathBytes bytes, each may be null) and the result
// is true. A cancel gives false; a failure of the dialog also says what
// failed in the Alert box: that no file dialog is installed when no dialog
// program could be started, or that the chosen path is too long for the
// system. The working folder is the same afterwards whatever the
// user browsed.
bool ShowFileDialog(HWND owner, char* path, const char* title, const char* initial_folder, const char* filter,
                    char* name, bool save);
