#pragma once
// Reading the properties window managers publish on windows (lists of
// atoms, windows and numbers, all of 32-bit items). The window asked about
// may have gone (a manager that ended, another program's window): that
// reads as no property, never as the program's end. Xlib's header stays out
// of here: atoms and windows are X ids.

#include <string>
#include <vector>

typedef struct _XDisplay Display;  // as Xlib declares it

namespace host {

// The items of `window`'s property `property` when it holds items of
// `type` (X ids; format 32), at most `most` of them; empty when it holds
// none, another type, or the window has gone.
std::vector<long> ReadProperty(Display* display, unsigned long window, unsigned long property,
                               unsigned long type, long most = 1024);

// The property named `name`, as above; empty when the server knows no atom
// of that name (no one ever set it).
std::vector<long> ReadProperty(Display* display, unsigned long window, const char* name, unsigned long type,
                               long most = 1024);

// Whether the list of atoms `name` on `window` holds the atom `wanted`.
bool ListsAtom(Display* display, unsigned long window, const char* name, const char* wanted);

// The text a window's property `name` holds as UTF-8 (a name a program
// gives itself); empty when it holds none.
std::string ReadTextProperty(Display* display, unsigned long window, const char* name);

// The window a window's property `name` names (0 when none).
unsigned long NamedWindow(Display* display, unsigned long window, const char* name);

}  // namespace host
