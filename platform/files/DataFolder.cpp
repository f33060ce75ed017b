#include "platform/files/DataFolder.h"

#include "host/shell/w32shell.h"
#include "host/system/w32sysinfo.h"

namespace {

// Appends one part and makes sure the folder it names exists.
bool AppendFolder(char* path, const char* part) {
  if (!PathAppendA(path, part)) return false;
  return PathIsDirectoryA(path) ||
         SHCreateDirectoryExA(nullptr, path, nullptr) == static_cast<int>(ERROR_SUCCESS);
}

}  // namespace

int MakeDataFolder(char* path, const char* first, const char* second, int minimum_major_version) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version) || version.dwMajorVersion < static_cast<DWORD>(minimum_major_version))
    return 0;
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                              path)))
    return 0;
  return AppendFolder(path, first) && AppendFolder(path, second) ? 1 : 0;
}
