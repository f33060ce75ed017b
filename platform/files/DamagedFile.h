#pragma once
// What the player is told when a file of the installation is missing or
// damaged: one Alert box that names the file and asks for a reinstall, after
// which the program ends. From the first such report on, every other Alert
// box of the ending program goes to stderr instead, so one damaged file never
// shows a cascade of boxes.

#include <string>

// The box's text: `first` (the failing reader's own message; null or empty
// for none) on a line of its own, then the file's full path and what to do.
std::string DamagedFileText(const char* path, const char* first);

// Shows the box (only for the first report; later ones are printed to
// stderr) and posts the quit message, so the main loop ends and the exit
// hook still saves the player's data.
void ReportDamagedFile(const char* path, const char* first);

// Shows the box and ends the process at once with `code`: for readers that
// cannot leave the program in a state to go on.
[[noreturn]] void EndForDamagedFile(const char* path, const char* first, int code);

// The box for a file the program goes on without: shown once per file, and
// not at all while the program is ending for another.
void WarnDamagedFile(const char* path, const char* first);

// Whether a damaged file has been reported, i.e. the program is ending.
bool IsEndingForDamagedFile();

// Forgets the report, so Alert boxes show again (for tests that run several
// applications in one process).
void ForgetDamagedFileReport();
