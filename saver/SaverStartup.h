#pragma once
// The screensaver's start-up: the game's folder from the registry, the run
// mode from the command line, then the options box or the window for the
// mode. The window itself is made by the code behind GSaverShell.

#include <functional>
#include <memory>
#include <string>

#include "saver/SaverCommandLine.h"

class GHtmlLog;

// The screensaver's window as the start-up drives it.
class GSaverShell {
 public:
  virtual ~GSaverShell() = default;
  // Makes the window for the command's mode; 0 when that failed (after its
  // own boxes). Called only when the saver is enabled and the game's folder
  // is known.
  virtual int Create(const SaverCommand& command) = 0;
  // Makes a black window, without the game, in the window an X screensaver
  // gave (the command's canvas is not the saver's own); 0 when that failed
  // (after its own box). Called when the saver has not been earned: an X
  // screensaver takes a program that ends at once for one that crashed.
  virtual int CreateBlack(const SaverCommand& command) = 0;
  // The first paint and the main loop, until the saver ends (for a black
  // window too: until its window goes or the program is asked to end).
  virtual void Run() = 0;
};

// Makes the window object; null when out of memory.
using SaverShellMaker = std::function<std::unique_ptr<GSaverShell>()>;

// Fills the base folder with the registry value "app_path" (the game's folder
// with its closing separator), so that every data file is read from the game's
// folder. False, with the base folder left empty, when the key or the value
// is missing or the value would not fit the base folder with its terminator:
// a cut path would name some other folder.
bool ReadAppPath();

// The game's folder for the start-up: the folder "app_path" names when it
// holds the game's data; else (no value, a folder moved or deleted, one
// without the data) the data beside the program, as the game finds its own,
// so that an installed or moved copy works. False, with the base folder
// empty, when neither has the data.
bool FindGameFolder();

// What the start-up says when no game folder was found: "Cannot initialize
// the screen saver! Please reinstall." followed by the folders looked in
// (the one "app_path" names, when it has a value, and the one beside the
// program).
std::string NoGameFolderText();

// Whether the command draws in a window another program gave: the X
// screensavers' hack and preview and the "/p" preview. Such a run shows no
// message box (see EndWithoutBox).
bool DrawsInGivenWindow(const SaverCommand& command);

// Stands in for every message box of a saver drawing in a given window: the
// text goes to the log (the running scene's, else a new one) and to stderr,
// and the process ends with exit code 1, so that the program that started
// it sees the failure and no process stays behind waiting for a click.
[[noreturn]] void EndWithoutBox(const char* caption, const char* text);

// The log EndWithoutBox writes to while the scene runs; null when none.
void SetSaverLog(GHtmlLog* log);

// The configure request: a box saying there is nothing to set.
void ShowSaverOptions();

// The whole start-up; the process exit code is 0 whatever this returns,
// except in a given window, where a failure ends the process with code 1
// instead of showing its box (EndWithoutBox). Returns 0 when the saver ran
// or had nothing to do (configure, password change, not enabled), 1 when it
// could not start, 2 when out of memory. Not enabled, the X screensavers'
// switches keep their window black until it goes or the program is asked
// to end; the other switches end at once.
int SaverAppMain(const char* commandLine, const SaverShellMaker& makeShell);
