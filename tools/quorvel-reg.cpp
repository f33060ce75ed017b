// Installation helper for the registry files the game and the screensaver
// share:
//
//   quorvel-reg create HKLM|HKCU KEY       makes the key (and its levels)
//   quorvel-reg get HKLM|HKCU KEY NAME     prints a value: text as it is,
//                                          other types as hex bytes
//
// The game only opens "SOFTWARE\Tervanik\Quorvel\ScreenSaver\" under
// HKEY_LOCAL_MACHINE; making it is the installation's job, done by the start
// script with this tool. Exit status: 0 done, 1 failed, 2 wrong arguments.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/files/w32registry.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: quorvel-reg create HKLM|HKCU KEY\n       quorvel-reg get HKLM|HKCU KEY NAME\n");
  return 2;
}

HKEY RootByName(const char* name) {
  if (std::strcmp(name, "HKLM") == 0) return HKEY_LOCAL_MACHINE;
  if (std::strcmp(name, "HKCU") == 0) return HKEY_CURRENT_USER;
  return nullptr;
}

int Create(HKEY root, const char* path) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    std::fprintf(stderr, "quorvel-reg: cannot create %s (error %d)\n", path, static_cast<int>(status));
    return 1;
  }
  RegCloseKey(key);
  return 0;
}

int Get(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  DWORD type = 0, size = 0;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS ||
      RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    std::fprintf(stderr, "quorvel-reg: no value %s in %s\n", name, path);
    if (key != nullptr) RegCloseKey(key);
    return 1;
  }
  std::vector<BYTE> data(size);
  RegQueryValueExA(key, name, nullptr, nullptr, data.data(), &size);
  RegCloseKey(key);
  if (type == REG_SZ) {
    std::fwrite(data.data(), 1, data.size(), stdout);
  } else {
    for (size_t i = 0; i < data.size(); ++i) std::printf(i == 0 ? "%02x" : " %02x", data[i]);
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  HKEY root = RootByName(argv[2]);
  if (root == nullptr) return Usage();
  std::string verb = argv[1];
  if (verb == "create" && argc == 4) return Create(root, argv[3]);
  if (verb == "get" && argc == 5) return Get(root, argv[3], argv[4]);
  return Usage();
}
