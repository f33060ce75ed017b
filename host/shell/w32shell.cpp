/*
 * Turns environment settings into Linux folders and hands them out as '\' paths, while paths
 * coming in pass through host::ResolvePath before the file system is asked about them. Nothing is
 * cached: the environment is read again at each query. Results are built in a std::string first,
 * and the caller's buffer is written only once the length is known to fit.
 */
#include "host/shell/w32shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/files/w32file.h"

namespace {

// Unset and empty variables both give an empty string, so callers need one test for their
// fallback.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A Linux folder in the form handed to the game: '\' separators, no final one.
std::string HandedOut(const std::string& folder) {
  // The loop below stops at one character, so a lone '\' for the root is kept.
  std::string path = host::ToWindowsPath(folder);
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

std::string WindowsFolder() {
  std::string dir = Environment("QUORVEL_WINDOWS_DIR");
  return HandedOut(dir.empty() ? host::GameFolder() + "/windows" : dir);
}

// The copy-or-ask-for-size rule of the folder queries.
UINT CopyFolder(const std::string& folder, LPSTR buffer, UINT size) {
  // `size` counts the terminator: a 10-character folder needs 11, so with 10 the call returns 11
  // and copies nothing. A result below `size` therefore means success.
  if (buffer == nullptr || size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<UINT>(folder.size());
}

}  // namespace

std::string host::CommonDataFolder() {
  const std::string dir = Environment("QUORVEL_DATA_DIR");
  return dir.empty() ? host::XdgFolder("XDG_DATA_HOME", ".local/share") : dir;
}

HRESULT SHGetFolderPathA(HWND /*owner*/, int folder, HANDLE token, DWORD /*flags*/, LPSTR path) {
  if ((folder & ~CSIDL_FLAG_CREATE) != CSIDL_COMMON_APPDATA || token != nullptr || path == nullptr) {
    HostUnsupported("SHGetFolderPathA", "folder, token or flags");
    return E_INVALIDARG;
  }
  std::string dir = HandedOut(host::CommonDataFolder());
  // Tested before anything is created, so a path too long for the caller leaves no new folder
  // behind.
  if (dir.size() >= static_cast<size_t>(host::kPathBytes)) return E_FAIL;
  if (!PathIsDirectoryA(dir.c_str())) {
    if ((folder & CSIDL_FLAG_CREATE) == 0) return E_FAIL;
    if (SHCreateDirectoryExA(nullptr, dir.c_str(), nullptr) != static_cast<int>(ERROR_SUCCESS)) return E_FAIL;
  }
  std::memcpy(path, dir.c_str(), dir.size() + 1);
  return S_OK;
}

std::string host::AppendedPath(const std::string& path, const char* more) {
  while (*more == '\\' || *more == '/') ++more;
  // With the leading separators of `more` gone, "\a" and "\b" give "\a\b", and an empty `path`
  // with "\b" gives the relative "b".
  if (path.empty() || path.back() == '\\' || path.back() == '/' || *more == '\0') return path + more;
  return path + '\\' + more;
}

BOOL PathAppendA(LPSTR path, LPCSTR more) {
  const std::string joined = host::AppendedPath(path, more);
  if (joined.size() >= static_cast<size_t>(host::kPathBytes)) return FALSE;
  std::memcpy(path, joined.c_str(), joined.size() + 1);
  return TRUE;
}

BOOL PathFileExistsA(LPCSTR path) { return access(host::ResolvePath(path).c_str(), F_OK) == 0; }

BOOL PathIsDirectoryA(LPCSTR path) { return host::IsFolder(host::ResolvePath(path)); }

int SHCreateDirectoryExA(HWND /*owner*/, LPCSTR path, const void* security) {
  if (security != nullptr) HostUnsupported("SHCreateDirectoryExA", "security attributes");
  std::string target = host::ResolvePath(path);
  if (host::IsFolder(target)) return static_cast<int>(ERROR_ALREADY_EXISTS);
  if (access(target.c_str(), F_OK) == 0) return static_cast<int>(ERROR_FILE_EXISTS);
  // For "/a/b/c" this tries "/a", "/a/b", then the whole path when `find` returns npos. Searching
  // from 1 avoids an empty first level, and EEXIST steps over levels already there.
  for (size_t end = target.find('/', 1);; end = target.find('/', end + 1)) {
    std::string level = target.substr(0, end);
    if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST)
      return static_cast<int>(errno == EACCES || errno == EROFS ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    if (end == std::string::npos) break;
  }
  // EEXIST also covers a file, so the last level is checked to be a folder.
  return static_cast<int>(host::IsFolder(target) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return CopyFolder(WindowsFolder(), buffer, size); }

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  return CopyFolder(WindowsFolder() + "\\system32", buffer, size);
}
