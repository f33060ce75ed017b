/*
 * Lets paths with backslashes and any letter case work on a case-sensitive file system, and builds
 * the file and folder calls on that. Most of them pass their path through ResolvePath before the
 * POSIX call, and the Win32-style ones turn errno into a last-error code. The code also chooses
 * the game's folder: the environment's override first, then the program's folder or the installed
 * data below it. LogFilePath relies on that choice and on the name held by OwnLogFolder, so
 * SetOwnLogFolder has to run before the first log path is asked for.
 */
#include "host/files/w32file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// Folds ASCII letters only, whatever the locale; the bytes of accented UTF-8 letters must match
// exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return a[i] == '\0' && i == b.size();
}

// The entry of `folder` (empty: the working folder) whose name equals `name`
// ignoring case; the first by byte order when there are several, so the
// choice does not depend on the order the file system lists them in.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string* found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (!EqualIgnoringCase(entry->d_name, name)) continue;
    // The caller's old value in *found counts for nothing until the first match. Of "Readme" and
    // "README" the latter wins, as 'E' sorts before 'e'.
    if (!any || *found > entry->d_name) *found = entry->d_name;
    any = true;
  }
  ::closedir(dir);
  return any;
}

bool IsSpecialComponent(const std::string& component) {
  return component.empty() || component == "." || component == "..";
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

std::string WorkingFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

std::string StripFinalSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  // readlink writes no terminating null, so the returned length is what cuts the buffer to size.
  ssize_t length = ::readlink("/proc/self/exe", &buffer[0], buffer.size());
  if (length <= 0) return std::string();
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

std::string GameFolderOverride() {
  const char* folder = std::getenv("QUORVEL_GAME_DIR");
  if (folder == nullptr || *folder == '\0') return std::string();
  // Separators are converted first, so that a leading backslash already counts as an absolute
  // path.
  return StripFinalSeparators(host::AbsolutePath(host::NormalizePath(folder)));
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string host::NormalizePath(const char* path) {
  std::string result = path != nullptr ? path : "";
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

// Walks the path one component at a time, keeping an exact name where it exists and otherwise
// searching the folder resolved so far. With "data/pic.BMP" on disk, "Data\Pic.bmp" first becomes
// "data/", then "data/pic.BMP". After the first component without a match, the rest stays as
// written, so a new file gets the name asked for inside the existing folder.
std::string host::ResolvePath(const char* path) {
  const std::string normal = NormalizePath(path);
  if (normal.empty() || Exists(normal)) return normal;
  std::string result;
  size_t pos = 0;
  if (normal[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool matching = true;
  // The bound includes the size itself: after a final slash one empty component follows, which
  // adds nothing.
  while (pos <= normal.size()) {
    size_t end = normal.find('/', pos);
    if (end == std::string::npos) end = normal.size();
    const std::string component = normal.substr(pos, end - pos);
    std::string resolved = component;
    if (matching && !IsSpecialComponent(component) && !Exists(result + component)) {
      matching = FindIgnoringCase(result, component, &resolved);
      if (!matching) resolved = component;
    }
    result += resolved;
    if (end < normal.size()) result += '/';
    pos = end + 1;
  }
  return result;
}

std::string host::AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return WorkingFolder() + "/" + path;
}

std::string host::ToWindowsPath(const std::string& path) {
  std::string result = path;
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

#ifndef QUORVEL_INSTALLED_DATA
#define QUORVEL_INSTALLED_DATA ""
#endif
const char* const host::kInstalledDataFolder = QUORVEL_INSTALLED_DATA;

// The start-up folder every data set has.
bool host::HoldsDataSet(const std::string& folder) { return IsFolder(folder + "/800x600"); }

// Data beside the program wins over the installed folder. realpath removes links and ".." from the
// result; if it fails, the joined path is used as it is.
std::string host::DataFolderOf(const std::string& program_folder) {
  if (HoldsDataSet(program_folder) || kInstalledDataFolder[0] == '\0') return program_folder;
  const std::string installed = program_folder + "/" + kInstalledDataFolder;
  if (!IsFolder(installed)) return program_folder;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(installed.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : installed;
}

std::string host::GameFolder() {
  std::string folder = GameFolderOverride();
  return folder.empty() ? DataFolderOf(FolderOf(ExecutablePath())) : folder;
}

bool host::GameFolderIsInstalled() {
  // A folder given by the environment never counts as installed, even if it is the same one.
  if (!GameFolderOverride().empty()) return false;
  const std::string program_folder = FolderOf(ExecutablePath());
  return DataFolderOf(program_folder) != program_folder;
}

bool host::IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string host::XdgFolder(const char* variable, const char* under_home) {
  const char* value = std::getenv(variable);
  // A relative value is ignored, as the XDG rules ask, and the folder under HOME is used instead.
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/" + under_home;
}

bool host::MakeFolders(const std::string& folder, unsigned mode) {
  // The search starts at 1 to step over a leading slash, which would give an empty first level.
  // "/a/b" makes "/a", then "/a/b" when no slash is left.
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string level = folder.substr(0, end);
    if (::mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the last level is checked
  // to be a folder.
  return IsFolder(folder);
}

namespace {

// Compares device and inode, so two spellings of a folder, or a link to it, count as the same.
bool SameFolder(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// A static inside the function is constructed on first use, so it is ready even for a call made
// during static initialisation.
std::string& OwnLogFolder() {
  static std::string name;
  return name;
}

}  // namespace

void host::SetOwnLogFolder(const char* name) { OwnLogFolder() = name != nullptr ? name : ""; }

std::string host::LogFilePath(const char* name) {
  const std::string path = NormalizePath(name);
  if (path.empty() || path[0] == '/') return path;
  const std::string& own = OwnLogFolder();
  // A relative log stays in the working folder only when no own folder is set and the working
  // folder is writable, is the game's folder and is not an installed one.
  if (own.empty() && ::access(".", W_OK) == 0 && SameFolder(".", GameFolder()) && !GameFolderIsInstalled())
    return path;
  const std::string state =
      XdgFolder("XDG_STATE_HOME", ".local/state") + "/quorvel" + (own.empty() ? "" : "/" + own);
  // If the state folder can't be made, the log falls back to the relative path.
  return MakeFolders(state, 0700) ? state + "/" + path : path;
}

FILE* host::FOpen(const char* path, const char* mode) {
  // The empty mode needs its own test, because strchr also finds the terminating null.
  if (mode == nullptr || mode[0] == '\0' || std::strchr("rwa", mode[0]) == nullptr) {
    HostUnsupported("FOpen", "mode");
    errno = EINVAL;
    return nullptr;
  }
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  std::string stdio_mode;
  // Drops the text flag, so "rt" opens as "r"; line ends are not translated.
  for (const char* c = mode; *c != '\0'; ++c)
    if (*c != 't') stdio_mode += *c;
  FILE* file = std::fopen(ResolvePath(path).c_str(), stdio_mode.c_str());
  // A folder opens for reading here but not on the system the game was made
  // for, where its callers take a failed open to mean "no such file".
  struct stat info;
  if (file != nullptr && ::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    // Set after fclose, which may change errno itself.
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

// Leaves the file position alone. Bytes still in the stream's buffer are not counted until they
// are flushed.
int64_t host::FileLength(FILE* file) {
  struct stat info;
  if (file == nullptr || ::fstat(::fileno(file), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

BOOL CreateDirectoryA(LPCSTR path, void* security_attributes) {
  if (security_attributes != nullptr) {
    HostUnsupported("CreateDirectoryA", "security attributes");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::mkdir(host::ResolvePath(path).c_str(), 0777) == 0) return TRUE;
  // For mkdir, ENOENT means that a parent folder is missing, hence the path error instead of the
  // file error.
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  return FALSE;
}

bool host::RenameFile(const char* from, const char* to) {
  // The target is resolved too, so an existing file whose name differs only in case is replaced
  // instead of getting a twin.
  return ::rename(host::ResolvePath(from).c_str(), host::ResolvePath(to).c_str()) == 0;
}

BOOL DeleteFileA(LPCSTR path) {
  if (::unlink(host::ResolvePath(path).c_str()) == 0) return TRUE;
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  const std::string folder = host::ToWindowsPath(WorkingFolder());
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // The size returned here includes the null, the one after a copy does not: for a folder of 5
  // characters, a size of 5 returns 6, while a size of 6 copies and returns 5.
  if (buffer == nullptr || size <= folder.size()) return static_cast<DWORD>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<DWORD>(folder.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (path != nullptr && *path != '\0' && ::chdir(host::ResolvePath(path).c_str()) == 0) return TRUE;
  SetLastError(path == nullptr || *path == '\0' ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  return FALSE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module != nullptr) {
    HostUnsupported("GetModuleFileNameA", "module other than the program");
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string executable = ExecutablePath();
  const std::string folder = host::GameFolder();
  // Joins the game's folder, not the executable's own, with the executable's name, so a caller
  // that cuts off the name gets the data folder. The root is handled apart to avoid a double
  // slash.
  const std::string path =
      host::ToWindowsPath(folder == "/" ? "/" + NameOf(executable) : folder + "/" + NameOf(executable));
  if (path.size() < size) {
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  // Too small a buffer gets a cut, still terminated path: with size 4, three characters and the
  // null are written and 4 is returned.
  std::memcpy(buffer, path.data(), size - 1);
  buffer[size - 1] = '\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}
