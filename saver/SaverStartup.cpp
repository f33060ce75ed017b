#include "saver/SaverStartup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/GGameApp.h"
#include "base/data/FileReading.h"
#include "host/files/w32file.h"
#include "host/shell/w32msgbox.h"
#include "platform/files/GRegistryKey.h"
#include "platform/files/PlatformUtils.h"
#include "platform/log/GHtmlLog.h"

namespace {

GHtmlLog* g_saverLog = nullptr;

constexpr const char* kCannotStart = "Cannot initialize the screen saver! Please reinstall.";

// The text of "app_path" (up to a stored terminator); false when the key or
// the value is missing or the text would not fit the base folder with its
// terminator.
bool ReadAppPathValue(std::string& text) {
  GRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, true);
  if (key.failed != 0) return false;
  char value[kBaseFolderSize] = {};
  const int reported = key.ReadBinary("app_path", value, sizeof value);
  if (key.failed != 0 || reported < 0 || static_cast<size_t>(reported) > sizeof value) return false;
  // A value stored with its terminator counts as the same text.
  const size_t length = strnlen(value, static_cast<size_t>(reported));
  if (length >= kBaseFolderSize) return false;
  text.assign(value, length);
  return true;
}

}  // namespace

bool ReadAppPath() {
  char* base = BaseFolder();
  std::memset(base, 0, kBaseFolderSize);
  std::string value;
  if (!ReadAppPathValue(value)) return false;
  std::memcpy(base, value.data(), value.size());
  return true;
}

bool FindGameFolder() {
  if (ReadAppPath() && host::HoldsDataSet(host::ResolvePath(BaseFolder()))) return true;
  char* base = BaseFolder();
  std::memset(base, 0, kBaseFolderSize);
  const std::string beside = host::GameFolder() + "/";
  if (!host::HoldsDataSet(beside) || beside.size() >= kBaseFolderSize) return false;
  std::memcpy(base, beside.data(), beside.size());
  return true;
}

std::string NoGameFolderText() {
  std::string text = std::string(kCannotStart) + " The game's data is ";
  std::string appPath;
  if (ReadAppPathValue(appPath)) {
    text += "in neither " + host::ResolvePath(appPath.c_str()) + " (app_path) nor ";
  } else {
    text += "not in ";
  }
  return text + host::GameFolder() + "/ (beside the program).";
}

bool DrawsInGivenWindow(const SaverCommand& command) {
  return command.canvas != kCanvasOwn || command.mode == kSaverPreview;
}

void SetSaverLog(GHtmlLog* log) { g_saverLog = log; }

void EndWithoutBox(const char* caption, const char* text) {
  std::fprintf(stderr, "zembra: %s: %s\n", caption, text);
  std::fflush(stderr);
  // The log labels the line "Error:" itself; a box captioned so says no more.
  const std::string line = std::strcmp(caption, "Error") == 0 ? text : std::string(caption) + ": " + text;
  if (g_saverLog != nullptr) {
    g_saverLog->Error("%s", line.c_str());
  } else {
    GHtmlLog log("Zembra.html");
    log.Error("%s", line.c_str());
  }
  // Nothing else is to be said or kept: the scene's objects are not taken
  // down, which could only hang on the window that failed.
  std::_Exit(1);
}

void ShowSaverOptions() {
  MessageBoxA(nullptr, "This screen saver has no options that you can set.", "Quorvel",
              MB_OK | MB_ICONWARNING);
}

int SaverAppMain(const char* commandLine, const SaverShellMaker& makeShell) {
  const SaverCommand command = ParseSaverCommandLine(commandLine, std::getenv("XSCREENSAVER_WINDOW"));
  if (DrawsInGivenWindow(command)) host::SetMessageBoxStandIn(EndWithoutBox);
  const bool haveGameFolder = FindGameFolder();
  std::unique_ptr<GSaverShell> shell = makeShell ? makeShell() : nullptr;
  if (shell == nullptr) {
    AlertBox("Not enough memory!! Close some application then try again!");
    return 2;
  }
  if (command.mode == kSaverConfigure) {
    ShowSaverOptions();
    return 0;
  }
  // There is no password to change on this system; the request ends at once
  // instead of leaving a process without a window behind.
  if (command.mode == kSaverChangePassword) return 0;
  // A saver the game has not enabled ends silently, in every mode but
  // configure; an X screensaver, though, would take that for a crash, show
  // it on the screen and start the saver again, so there the window it gave
  // stays black until the screensaver ends the saver.
  if (IsScreenSaverEnabled() == 0) {
    if (command.canvas == kCanvasOwn) return 0;
    if (shell->CreateBlack(command) == 0) return 1;
    shell->Run();
    return 0;
  }
  if (!haveGameFolder) {
    AlertBox(NoGameFolderText().c_str());
    return 1;
  }
  if (shell->Create(command) == 0) {
    AlertBox(kCannotStart);
    return 1;
  }
  shell->Run();
  return 0;
}
