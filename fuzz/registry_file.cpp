// The registry file reader: any bytes must parse without fault, and what it
// keeps must come back unchanged after being written out and read again.
// The same bytes are then the machine and the user hive on disk and the
// game folder's list of the installation's machine keys, and every
// value of every key is read through the typed reads of the registry key
// (a number, a text, bytes) into buffers of several sizes, none of which may
// be written past; then the game's and the screensaver's own readers of
// their values run over them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/GGameApp.h"
#include "app/screens/GOptionsWindow.h"
#include "fuzz/FuzzFolder.h"
#include "host/files/w32reghive.h"
#include "host/files/w32registry.h"
#include "host/system/w32sysprobe.h"
#include "platform/files/GRegistryKey.h"
#include "saver/SaverStartup.h"

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr int kGuardBytes = 16;
constexpr int kSizes[] = {0, 1, 4, 5, 260};

// Each input gets a registry folder of another name, so that the registry
// never takes a file for the one it read before. The folder is the game
// folder too, where the list of the installation's machine keys lies.
std::string FreshRegistryFolder() {
  static int next = 0;
  const std::string folder = (fuzz::Folder() / ("reg" + std::to_string(next++ % 2))).string();
  std::filesystem::create_directories(folder);
  setenv("QUORVEL_REGISTRY_DIR", folder.c_str(), 1);
  setenv("QUORVEL_GAME_DIR", folder.c_str(), 1);
  return folder;
}

// The lines of the machine keys' list that name a key ("#" starts a
// comment line; a line may end in CR LF).
std::vector<std::string> ListedKeys(std::string_view text) {
  std::vector<std::string> keys;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') keys.push_back(line);
  }
  return keys;
}

// The status of opening `path` for reading in the machine hive.
LSTATUS OpenStatus(const std::string& path) {
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &opened);
  if (opened != nullptr) RegCloseKey(opened);
  return status;
}

void CheckGuard(const std::vector<uint8_t>& buffer, int size) {
  for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i)
    if (buffer[i] != kGuard) std::abort();
}

void ReadValue(GRegistryKey& key, const char* name) {
  int number = 7;
  key.ReadDword(name, number);
  for (int size : kSizes) {
    std::vector<uint8_t> buffer(static_cast<size_t>(size) + kGuardBytes, kGuard);
    key.ReadString(name, reinterpret_cast<char*>(buffer.data()), size);
    CheckGuard(buffer, size);
    if (size > 0 && std::memchr(buffer.data(), 0, static_cast<size_t>(size)) == nullptr) std::abort();
    std::fill(buffer.begin(), buffer.end(), kGuard);
    key.ReadBinary(name, buffer.data(), size);
    CheckGuard(buffer, size);
  }
}

void ReadEveryValue(HKEY root, const host::RegHive& hive) {
  for (const host::RegKey* stored : hive.Keys()) {
    GRegistryKey key;
    key.Open(root, stored->path.c_str(), false, true);
    if (key.failed != 0) continue;
    for (const host::RegValue& value : stored->values) ReadValue(key, value.name.c_str());
    ReadValue(key, "");
    ReadValue(key, "no such value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  host::RegHive hive = host::RegHive::Parse(text);
  if (!(host::RegHive::Parse(hive.Serialise()) == hive)) std::abort();

  const std::string folder = FreshRegistryFolder();
  for (const char* file : {"/HKLM.reg", "/HKCU.reg", "/machine-keys.txt"}) {
    const std::string path = folder + file;
    fuzz::WriteFile(path.substr(fuzz::Folder().string().size() + 1), data, size);
  }
  ReadEveryValue(HKEY_LOCAL_MACHINE, hive);
  ReadEveryValue(HKEY_CURRENT_USER, hive);
  // Every key the list names is in the machine hive, with its values; only
  // a name no key may have (an empty level, a control character) or one of
  // the system's own keys, which come from the system, cannot be opened.
  for (const std::string& listed : ListedKeys(text)) {
    if (listed.find('\0') != std::string::npos) continue;  // a name ends at its first zero
    const LSTATUS status = OpenStatus(listed);
    if (status == ERROR_FILE_NOT_FOUND && !host::IsSystemKeyPath(listed)) std::abort();
    // The registry key skips the separators a path begins with and opens
    // the key the rest names, where there is one.
    const std::string rest = listed.substr(std::min(listed.find_first_not_of("\\/"), listed.size()));
    if (status != ERROR_SUCCESS || OpenStatus(rest) != ERROR_SUCCESS) continue;
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, listed.c_str(), false, true);
    if (key.failed != 0) std::abort();
    if (const host::RegKey* stored = hive.Find(rest))
      for (const host::RegValue& value : stored->values) ReadValue(key, value.name.c_str());
  }
  IsScreenSaverEnabled();
  options::IsGameScreenSaverActive();
  ReadAppPath();
  return 0;
}
