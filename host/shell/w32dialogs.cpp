/*
 * Opens links and files, and asks for file names, either for a person through desktop programs or
 * for a test through recorded calls and scripted answers. DialogsAreScripted picks the side on
 * each call. A file dialog runs from RunFileDialog, which checks the request, to AskScript or
 * AskPerson, which return an answer, and then to Deliver, which writes a chosen path back into the
 * request. The shell records, the shell result and the responder share one mutex, while the last
 * dialog error belongs to each thread.
 */
#include "host/shell/w32dialogs.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/test/w32test_dialogs.h"
#include "host/files/w32file.h"
#include "host/shell/w32msgbox.h"
#include "host/window/EndRequest.h"
#include "host/window/XWindowOf.h"
#include "host/window/w32wndinternal.h"

extern char** environ;

namespace {

constexpr intptr_t kShellSuccess = 42;
constexpr DWORD kSupportedFileDialogFlags =
    OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER;

struct DialogState {
  std::mutex mutex;  // guards the members below
  std::vector<w32test::ShellRecord> shell_records;
  intptr_t shell_result = kShellSuccess;
  w32test::FileDialogResponder responder;
};

DialogState& State() {
  static DialogState state;
  return state;
}

// Per thread and therefore unlocked: a dialog on one thread cannot change the code another thread
// reads.
thread_local DWORD t_dialog_error = 0;

HINSTANCE AsInstance(intptr_t result) { return reinterpret_cast<HINSTANCE>(result); }

// "mailto:", "http:" and the like; a single letter before the colon would be a
// drive, not a scheme.
bool HasScheme(const std::string& target) {
  // In "C:\a" the colon is at 1, so it is a path; in "mailto:x" it is at 6, and the six characters
  // before it are then checked.
  const size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = target[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
  }
  return true;
}

std::string FileUrl(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::string FindOnPath(const char* program);

intptr_t OpenForPerson(const std::string& target) {
  std::string url = target;
  if (!HasScheme(target)) {
    const std::string path = host::ResolvePath(target.c_str());
    // Checked before the opener is looked up, so a missing file gives SE_ERR_FNF even where
    // nothing could open it.
    if (::access(path.c_str(), F_OK) != 0) return SE_ERR_FNF;
    url = FileUrl(host::AbsolutePath(path));
  }
  // The desktop's opener runs detached, so its absence would pass unseen.
  if (FindOnPath("xdg-open").empty()) {
    std::fprintf(stderr,
                 "host: cannot open %s: xdg-open is not installed (scripts/setup installs xdg-utils)\n",
                 url.c_str());
    return SE_ERR_NOASSOC;
  }
  return SDL_OpenURL(url.c_str()) == 0 ? kShellSuccess : SE_ERR_NOASSOC;
}

// Returns FALSE so that a caller can record the code and leave in one statement.
BOOL DialogError(DWORD error) {
  t_dialog_error = error;
  return FALSE;
}

// Copies the chosen file into the request the way the game reads it back.
BOOL Deliver(OPENFILENAMEA* request, const std::string& chosen) {
  // For "C:\maps\a.txt" the last backslash is at 7, so the name starts at 8; its dot is at 1,
  // which puts the extension at 8 + 1 + 1 = 10. Without a backslash, npos + 1 wraps to 0 and the
  // whole string is the name.
  const std::string full = host::ToWindowsPath(host::AbsolutePath(host::NormalizePath(chosen.c_str())));
  const size_t name_at = full.rfind('\\') + 1;
  const std::string name = full.substr(name_at);
  if (name.empty()) return DialogError(FNERR_INVALIDFILENAME);
  // Uses >= because the terminator needs a place too: 13 characters need a buffer of 14. The
  // 0xFFFF limit keeps both offsets within a WORD. All size checks come before the first copy, so
  // a refused path leaves both buffers untouched.
  if (full.size() >= request->nMaxFile || full.size() > 0xFFFF) return DialogError(FNERR_BUFFERTOOSMALL);
  if (request->lpstrFileTitle != nullptr && name.size() >= request->nMaxFileTitle)
    return DialogError(FNERR_BUFFERTOOSMALL);
  std::memcpy(request->lpstrFile, full.c_str(), full.size() + 1);
  if (request->lpstrFileTitle != nullptr) std::memcpy(request->lpstrFileTitle, name.c_str(), name.size() + 1);
  const size_t dot = name.rfind('.');
  request->nFileOffset = static_cast<WORD>(name_at);
  request->nFileExtension = static_cast<WORD>(dot == std::string::npos ? 0 : name_at + dot + 1);
  return TRUE;
}

w32test::FileDialogAnswer AskScript(const OPENFILENAMEA& request, bool save) {
  w32test::FileDialogResponder responder;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // The responder is copied and then called with the mutex released, so it may itself call the
    // test functions that lock the same mutex.
    responder = State().responder;
  }
  return responder ? responder(request, save) : w32test::CancelDialog();
}

// Gives the first executable match in PATH order, or an empty string.
std::string FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  size_t start = 0;
  // The <= lets the last folder through: for "/bin:/usr/bin", 13 long, start goes 0, 5, 14 and
  // then stops. Empty entries are skipped by the `end > start` test, so they do not stand for the
  // current folder.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// The request's filter as zenity's "--file-filter=Name | *.a *.b" options.
// zenity splits name and patterns at a "|", so one inside a name becomes "/".
std::vector<std::string> ZenityFilters(const char* filter) {
  std::vector<std::string> options;
  // Each round consumes two zero-terminated strings, and an empty description ends the list.
  // "Maps", "*.map;*.sav" becomes "--file-filter=Maps | *.map *.sav". The list must hold whole
  // pairs, since the pattern string is read without a check.
  while (filter != nullptr && *filter != '\0') {
    std::string name = filter;
    const char* patterns = filter + name.size() + 1;
    std::string list = patterns;
    filter = patterns + list.size() + 1;
    for (char& c : name)
      if (c == '|') c = '/';
    for (char& c : list)
      if (c == ';') c = ' ';
    options.push_back("--file-filter=" + name + " | " + list);
  }
  return options;
}

// The X window a dialog is to stand above, as zenity's "--attach" takes it;
// empty when there is none.
std::string AttachedTo(SDL_Window* parent) {
  const unsigned long window = host::X11WindowOf(parent).window;
  return window != 0 ? std::to_string(window) : std::string();
}

// The first element is the program's full path, which RunAndRead uses both as the file to start
// and as argv[0]. Each option is its own argument and no shell is involved, so spaces and quotes
// in titles or paths need no escaping.
std::vector<std::string> ZenityArguments(const std::string& zenity, const OPENFILENAMEA& request, bool save,
                                         const std::string& parent) {
  std::vector<std::string> args{zenity, "--file-selection", "--modal"};
  if (!parent.empty()) args.push_back("--attach=" + parent);
  if (request.lpstrTitle != nullptr) args.push_back(std::string("--title=") + request.lpstrTitle);
  if (save) args.push_back("--save");
  if (save && (request.Flags & OFN_OVERWRITEPROMPT) != 0) args.push_back("--confirm-overwrite");
  std::string start;
  // The slash separates folder and name; with an empty initial name it leaves a path ending in
  // "/", which names the folder itself.
  if (request.lpstrInitialDir != nullptr && *request.lpstrInitialDir != '\0')
    start = host::ResolvePath(request.lpstrInitialDir) + "/";
  start += host::NormalizePath(request.lpstrFile);
  if (!start.empty()) args.push_back("--filename=" + start);
  for (const std::string& option : ZenityFilters(request.lpstrFilter)) args.push_back(option);
  return args;
}

// Runs a program and gives what it printed and its exit status, -1 when it
// could not be run or did not exit. Should another program destroy `parent`
// meanwhile, the program is ended (DialogProcessWatch).
int RunAndRead(const std::vector<std::string>& args, SDL_Window* parent, std::string* output) {
  // Before the child exists: a quick end would leave it behind.
  host::EndByClosingFromNow();
  int pipe_fds[2];
  // Close-on-exec keeps the pipe's ends out of other programs started meanwhile; a stray copy of
  // the write end would hold back the end of file. The adddup2 copy on standard output does not
  // carry the flag, so the child keeps that one.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // These pointers borrow from `args`, which must stay unchanged until the spawn returns. The null
  // entry ends the array.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent's write end is closed next, before reading: while it stayed open, read would never
  // report the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  int status = 0;
  bool waited = false;
  if (spawned == 0) {
    const host::DialogProcessWatch watch(child, parent);
    char chunk[4096];
    ssize_t got = 0;
    // Reads until the child closes its output, and only then waits for it. Waiting first could
    // hang on a child blocked by a full pipe. An interrupted read is tried again.
    while ((got = ::read(pipe_fds[0], chunk, sizeof chunk)) != 0) {
      if (got > 0)
        output->append(chunk, static_cast<size_t>(got));
      else if (errno != EINTR)
        break;
    }
    waited = ::waitpid(child, &status, 0) == child;
  }
  ::close(pipe_fds[0]);
  if (!waited) return -1;
  // A child ended by a signal has no exit status and gives -1, which keeps it apart from zenity's
  // own 0 and 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// zenity ends with 0 after a choice and 1 when the person closed it; no
// zenity, or any other end, is a failure of the dialog, reported.
w32test::FileDialogAnswer AskPerson(const OPENFILENAMEA& request, bool save) {
  const std::string zenity = FindOnPath("zenity");
  if (zenity.empty()) {
    std::fprintf(stderr, "host: no file dialog: zenity is not installed (scripts/setup installs it)\n");
    return w32test::FailDialog(CDERR_INITIALIZATION);
  }
  // The program is ending: nobody is there to choose.
  if (host::EndRequested()) return w32test::CancelDialog();
  std::string chosen;
  // From here EndOwnDialog must follow on every path, so the status is judged only after that
  // call.
  SDL_Window* parent = host::BeginOwnDialog(request.hwndOwner);
  const int status = RunAndRead(ZenityArguments(zenity, request, save, AttachedTo(parent)), parent, &chosen);
  host::EndOwnDialog(parent);
  // The end is asked about again because it may have come while the dialog was open; a zenity
  // stopped by it then counts as a cancel and is not reported as a failure.
  if (status == 1 || host::EndRequested()) return w32test::CancelDialog();
  if (status != 0) {
    std::fprintf(stderr, "host: the file dialog failed: zenity ended with status %d\n", status);
    return w32test::FailDialog(CDERR_INITIALIZATION);
  }
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  // A successful exit that printed no name is taken as a cancel.
  return chosen.empty() ? w32test::CancelDialog() : w32test::ChooseFile(chosen);
}

BOOL RunFileDialog(OPENFILENAMEA* request, bool save) {
  // Cleared first, since a plain cancel returns FALSE without setting a code, and a code left from
  // an earlier call would look like a failure.
  t_dialog_error = 0;
  if (request == nullptr || request->lStructSize != sizeof(OPENFILENAMEA))
    return DialogError(CDERR_STRUCTSIZE);
  if ((request->Flags & ~kSupportedFileDialogFlags) != 0) {
    HostUnsupported(save ? "GetSaveFileNameA" : "GetOpenFileNameA", "flags");
    return DialogError(CDERR_INITIALIZATION);
  }
  // Tested before anyone is asked: ZenityArguments reads lpstrFile as a string and Deliver writes
  // to it, neither checking for null.
  if (request->lpstrFile == nullptr || request->nMaxFile == 0) return DialogError(FNERR_INVALIDFILENAME);
  const w32test::FileDialogAnswer answer =
      host::DialogsAreScripted() ? AskScript(*request, save) : AskPerson(*request, save);
  switch (answer.kind) {
    case w32test::FileDialogAnswer::Kind::kChoose:
      return Deliver(request, answer.path);
    case w32test::FileDialogAnswer::Kind::kFail:
      return DialogError(answer.error);
    case w32test::FileDialogAnswer::Kind::kCancel:
      break;
  }
  return FALSE;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND /*owner*/, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder,
                        INT show) {
  if ((verb != nullptr && std::strcmp(verb, "open") != 0) || (parameters != nullptr && *parameters != '\0') ||
      (folder != nullptr && *folder != '\0')) {
    HostUnsupported("ShellExecuteA", "verb, parameters or folder");
    return AsInstance(SE_ERR_NOASSOC);
  }
  // No file is checked after the null or empty name, and the arguments refused above are never
  // recorded.
  if (file == nullptr || *file == '\0') return AsInstance(SE_ERR_FNF);
  if (!host::DialogsAreScripted()) return AsInstance(OpenForPerson(file));
  std::lock_guard<std::mutex> lock(State().mutex);
  // Test runs record the target without looking whether it exists. A null verb is stored as an
  // empty string, so a record does not tell the two apart.
  State().shell_records.push_back({verb != nullptr ? verb : "", file, show});
  return AsInstance(State().shell_result);
}

BOOL GetOpenFileNameA(OPENFILENAMEA* request) { return RunFileDialog(request, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* request) { return RunFileDialog(request, true); }
DWORD CommDlgExtendedError() { return t_dialog_error; }

// Returns a copy made under the lock, so later calls do not change what the test holds.
std::vector<w32test::ShellRecord> w32test::ShellExecutions() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().shell_records;
}

// Applies to scripted calls only and stays until it is set again or ResetDialogs restores
// kShellSuccess.
void w32test::SetShellExecuteResult(intptr_t result) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().shell_result = result;
}

w32test::FileDialogAnswer w32test::ChooseFile(const std::string& path) {
  return {FileDialogAnswer::Kind::kChoose, path, 0};
}
w32test::FileDialogAnswer w32test::CancelDialog() { return {FileDialogAnswer::Kind::kCancel, "", 0}; }
// RunFileDialog passes this code to DialogError, so CommDlgExtendedError then returns it on the
// same thread.
w32test::FileDialogAnswer w32test::FailDialog(DWORD error) {
  return {FileDialogAnswer::Kind::kFail, "", error};
}

// An empty responder is allowed and makes AskScript cancel.
void w32test::SetFileDialogResponder(FileDialogResponder responder) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().responder = std::move(responder);
}

// Leaves the per-thread dialog error alone; the next file dialog on that thread clears it.
void w32test::ResetDialogs() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().shell_records.clear();
  State().shell_result = kShellSuccess;
  State().responder = nullptr;
}
