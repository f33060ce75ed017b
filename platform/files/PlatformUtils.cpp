/*
 * Gives the game its alerts, key codes, file lengths, folders and file dialogs through
 * Windows-style calls. The functions keep no state between calls, but two of them guard state that
 * the whole process shares: AlertBox holds back a pending quit message, and ShowFileDialog puts
 * the working folder back before it returns. A failed dialog is reported through AlertBox, so that
 * message too goes to the standard error when the program is already ending.
 */
#include "platform/files/PlatformUtils.h"

#include <cstring>
#include <string>

#include "host/core/Closers.h"
#include "host/window/w32active.h"
#include "host/shell/w32dialogs.h"
#include "host/files/w32file.h"
#include "host/window/w32keys.h"
#include "host/shell/w32msgbox.h"
#include "host/window/w32queue.h"
#include "platform/files/DamagedFile.h"

namespace {

// One row of the key table. Several keys may share a game code, but each key stands in one row, as
// MapGameKey stops at the first match.
struct GameKey {
  int key;
  int game_key;
};

// The keypad digits are laid out around 9 like the directions they stand
// for, and the cursor, page and space keys share their codes.
constexpr GameKey kGameKeys[] = {
    {VK_NUMPAD7, 1},  {VK_UP, 2},      {VK_NUMPAD8, 2}, {VK_PRIOR, 3},   {VK_NUMPAD9, 3}, {VK_LEFT, 4},
    {VK_NUMPAD4, 4},  {VK_RIGHT, 5},   {VK_NUMPAD6, 5}, {VK_NUMPAD1, 6}, {VK_DOWN, 7},    {VK_NUMPAD2, 7},
    {VK_NEXT, 8},     {VK_NUMPAD3, 8}, {VK_CLEAR, 9},   {VK_SPACE, 9},   {VK_NUMPAD5, 9}, {VK_RETURN, 10},
    {VK_ESCAPE, 11},  {VK_BACK, 12},   {VK_DELETE, 13}, {'W', 14},       {'A', 15},       {'D', 16},
    {'S', 17},        {'X', 18},       {'C', 19},       {'B', 20},       {'O', 21},       {'P', 22},
    {VK_CONTROL, 23}, {VK_HOME, 24},   {VK_END, 25},    {0x8000, 26},    {0x8001, 27},    {0x8002, 28},
    {VK_TAB, 29},
};

// The working folder, however long it is.
std::string CurrentFolder() {
  // This call counts the terminating zero and the second one does not: for "/games/a" they give 9
  // and 8.
  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return std::string();
  std::string folder(needed, '\0');
  const DWORD length = GetCurrentDirectoryA(needed, &folder[0]);
  // A length of `needed` or more means that the folder became a longer one between the two calls;
  // the result is then empty.
  folder.resize(length < needed ? length : 0);
  return folder;
}

void CopyOut(char* out, const char* text) {
  if (out != nullptr) std::memcpy(out, text, std::strlen(text) + 1);
}

// What the player is told when the file dialog gave no file.
std::string FileDialogFailure(DWORD error) {
  switch (error) {
    case CDERR_INITIALIZATION:  // the host's answer when no dialog program is installed
      return "No file dialog is installed: the game needs zenity to choose a file.";
    case FNERR_BUFFERTOOSMALL:
      return "The chosen file's path is longer than the system's limit of " +
             std::to_string(host::kPathBytes - 1) + " bytes: the file cannot be opened.";
    default:
      return "The file dialog failed (error " + std::to_string(error) + ").";
  }
}

}  // namespace

int AlertBox(const char* text) {
  // The player has been told why the program ends; what fails on the way out
  // would only hide that.
  if (IsEndingForDamagedFile()) {
    std::fprintf(stderr, "Alert: %s\n", text != nullptr ? text : "");
    return IDOK;
  }
  // A popup of the active window may be in front of it, so that popup owns the box.
  const HWND active = GetActiveWindow();
  const HWND owner = active != nullptr ? GetLastActivePopup(active) : nullptr;
  MSG quit;
  // A quit message left in the queue would end the box's own message loop before the player could
  // read the text, so it is taken out here and posted again below with its exit code.
  const bool quit_pending = PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  const int result = MessageBoxA(owner, text, "Alert", MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND);
  if (quit_pending) PostQuitMessage(static_cast<int>(quit.wParam));
  return result;
}

int MapGameKey(int key) {
  for (const GameKey& entry : kGameKeys)
    if (entry.key == key) return entry.game_key;
  return 0;
}

HINSTANCE ShellOpen(const char* target) {
  return ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWMAXIMIZED);
}

int32_t GetFileLength(const char* name) {
  host::UniqueFile file(host::FOpen(name, "rb"));
  if (file == nullptr) return -1;
  const int64_t size = host::FileLength(file.get());
  // Going through uint32_t keeps the low 32 bits: 4294967301 bytes give 5.
  return static_cast<int32_t>(static_cast<uint32_t>(size));
}

bool MakeDirectory(const char* name) {
  char path[kBaseFolderSize];
  return JoinBaseFolder(name, path) && CreateDirectoryA(path, nullptr) != FALSE;
}

bool ShowFileDialog(HWND owner, char* path, const char* title, const char* initial_folder, const char* filter,
                    char* name, bool save) {
  const std::string remembered = CurrentFolder();
  // An empty text tells the dialog that no file name is preset.
  char file[host::kPathBytes] = "";
  char file_title[host::kPathBytes] = "";
  OPENFILENAMEA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = filter;
  request.nFilterIndex = 0;
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrFileTitle = file_title;
  request.nMaxFileTitle = sizeof file_title;
  request.lpstrInitialDir = initial_folder;
  request.lpstrTitle = title;
  request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : 0);
  const bool chosen = (save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request)) != FALSE;
  if (chosen) {
    CopyOut(path, file);
    CopyOut(name, file_title);
  } else if (const DWORD error = CommDlgExtendedError()) {
    // A cancel reports error 0 and stays silent, so only a real dialog error gets here.
    AlertBox(FileDialogFailure(error).c_str());
  }
  // Browsing can change the process's working folder, on which the game's relative data paths
  // depend.
  SetCurrentDirectoryA(remembered.c_str());
  return chosen;
}
