/*
 * Builds a two-level folder path under the system's common data folder and creates both levels,
 * reporting 1 only when all of it worked.
 */
#include "platform/files/DataFolder.h"

#include "host/files/w32file.h"
#include "host/shell/w32shell.h"
#include "host/system/w32sysinfo.h"

namespace {

bool MakeFolder(const std::string& path) {
  // An existing folder is accepted first, because creating it again would return an error code.
  return PathIsDirectoryA(path.c_str()) ||
         SHCreateDirectoryExA(nullptr, path.c_str(), nullptr) == static_cast<int>(ERROR_SUCCESS);
}

bool RecentEnough(int minimum_major_version) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwMajorVersion >= static_cast<DWORD>(minimum_major_version);
}

}  // namespace

int MakeDataFolder(std::string& path, const char* first, const char* second, int minimum_major_version) {
  char common[host::kPathBytes] = "";
  // On a system below the minimum version the folder is not even asked for, and the result is 0.
  const bool found = RecentEnough(minimum_major_version) &&
                     SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                                SHGFP_TYPE_CURRENT, common));
  // A common folder that cannot be had is still named as the system knows it.
  path = found ? std::string(common) : host::ToWindowsPath(host::CommonDataFolder());
  const std::string upper = host::AppendedPath(path, first);
  path = host::AppendedPath(upper, second);
  // `path` is already set here, so the caller gets the full name even on failure.
  return found && MakeFolder(upper) && MakeFolder(path) ? 1 : 0;
}
