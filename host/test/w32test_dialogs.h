#pragma once
// Test controls for the shell's "open" and the file dialogs.

#include <functional>
#include <string>
#include <vector>

#include "host/shell/w32dialogs.h"

namespace w32test {

struct ShellRecord {
  std::string verb;
  std::string file;
  int show = 0;
};

// Every ShellExecuteA since the last reset, oldest first.
std::vector<ShellRecord> ShellExecutions();
// The result the following ShellExecuteA calls give (42 after a reset).
void SetShellExecuteResult(intptr_t result);

// What the scripted user does with a file dialog: choose a path (Linux or
// Windows form, relative to the working folder or absolute), cancel, or make
// the dialog fail with a CommDlgExtendedError code.
struct FileDialogAnswer {
  enum class Kind { kChoose, kCancel, kFail };
  Kind kind = Kind::kCancel;
  std::string path;
  DWORD error = 0;
};
FileDialogAnswer ChooseFile(const std::string& path);
FileDialogAnswer CancelDialog();
FileDialogAnswer FailDialog(DWORD error);

// Called for each file dialog with the request and whether it is a save
// dialog. It may change the working folder, as a person browsing would.
using FileDialogResponder = std::function<FileDialogAnswer(const OPENFILENAMEA& request, bool save)>;
void SetFileDialogResponder(FileDialogResponder responder);

// Forgets the shell records, the shell result and the responder.
void ResetDialogs();

}  // namespace w32test
