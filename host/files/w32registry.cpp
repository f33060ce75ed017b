/*
 * Serves the registry calls from two text files, one per root, in a per-user folder. A call
 * resolves its root or handle to a hive and a full key path; reads then use a cached parse,
 * refreshed when the file has changed, while changes go through Modify, which edits a copy and
 * replaces the file under a lock shared between processes. Keys describing the running system are
 * copied into their handle on opening and cannot be written. One mutex covers the handles and both
 * caches, and must be held as long as a pointer into a cached hive is in use.
 */
#include "host/files/w32registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "host/files/w32atomic.h"
#include "host/files/w32file.h"
#include "host/files/w32reghive.h"
#include "host/system/w32sysprobe.h"

namespace {

// The values index kHiveNames and g_cache, so all three must stay in step.
enum Hive { kUser = 0, kMachine = 1 };

constexpr const char* kHiveNames[] = {"HKCU.reg", "HKLM.reg"};
constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr size_t kMaxLevelLength = 255;

struct KeyHandle {
  Hive hive;
  std::string path;  // levels separated by '\'; empty for the root itself
  // Taken from KEY_SET_VALUE on opening; RegSetValueExA and RegDeleteValueA refuse a handle
  // without it.
  bool writable;
  std::optional<host::RegKey> system;  // set for keys made from the running system
};

// The hive file as last read, kept while the file is unchanged.
struct CachedHive {
  // Empty until a read succeeds; SameFile then fails, and the next call tries the disk again.
  std::string file;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  host::RegHive hive;
};

// Recursive because RegCreateKeyExA calls RegOpenKeyExA while holding it.
std::recursive_mutex g_mutex;  // guards the handles and the cache
// Owns the open handles: NewHandle adds one, RegCloseKey removes and frees it.
std::set<KeyHandle*> g_handles;
CachedHive g_cache[2];

// The variable is read on each call, an empty value counting as unset. The folder can thus change
// while the program runs, which is why the cache also compares the file's name.
std::string RegistryDir() {
  if (const char* dir = std::getenv("QUORVEL_REGISTRY_DIR"); dir != nullptr && *dir != 0) return dir;
  return host::XdgFolder("XDG_CONFIG_HOME", ".config") + "/quorvel";
}

std::string HiveFile(Hive hive) { return RegistryDir() + "/" + kHiveNames[hive]; }

// An interrupted read is tried again. Another error returns false with the text so far left in
// `out`, which CurrentHive discards.
bool ReadAll(int fd, std::string& out) {
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
  }
}

// Device and inode tell a replaced file from the one read; size and time reveal an edit in place.
bool SameFile(const CachedHive& cache, const std::string& file, const struct stat& st) {
  return cache.file == file && cache.device == st.st_dev && cache.inode == st.st_ino &&
         cache.size == st.st_size && cache.modified.tv_sec == st.st_mtim.tv_sec &&
         cache.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The keys an installation makes in the machine hive ("machine-keys.txt" of
// the game folder, one a line). An installer would make them once for the
// machine; the machine hive here is each user's own and starts empty, so
// every user's holds them from the start.
void AddInstalledKeys(host::RegHive& hive) {
  std::ifstream list(host::GameFolder() + "/machine-keys.txt");
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Create leaves a key already read from the hive file alone, with its values. Without a list
    // nothing is added.
    if (!line.empty() && line[0] != '#') hive.Create(line);
  }
}

// The hive as it is on disk now; a missing or unreadable file is an empty
// hive. Re-reads only when the file changed since the last call.
const host::RegHive& CurrentHive(Hive hive) {
  CachedHive& cache = g_cache[hive];
  std::string file = HiveFile(hive);
  // Status and text both come from this one descriptor, so they belong to the same file even if
  // another process replaces it meanwhile.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && SameFile(cache, file, st)) {
    close(fd);
    return cache.hive;
  }
  std::string text;
  bool read_ok = fd >= 0 && ReadAll(fd, text);
  if (fd >= 0) close(fd);
  // The entry is overwritten in place: pointers to keys or values from an earlier call are dead
  // from here on.
  cache = CachedHive{};
  cache.hive = host::RegHive::Parse(read_ok ? text : std::string());
  if (read_ok) {
    cache.file = file;
    cache.device = st.st_dev;
    cache.inode = st.st_ino;
    cache.size = st.st_size;
    cache.modified = st.st_mtim;
  }
  // Made in memory, and saved only when a later change writes the hive, so this key can be opened
  // even before there is a file.
  if (hive == kUser) cache.hive.Create(kDesktopKey);
  if (hive == kMachine) AddInstalledKeys(cache.hive);
  return cache.hive;
}

// Replaces the hive file as a whole by one holding `hive`.
LSTATUS WriteHive(Hive which, const host::RegHive& hive) {
  const std::string text = hive.Serialise();
  return host::WriteFileAtomic(HiveFile(which).c_str(), text.data(), text.size(), 0600) ? ERROR_SUCCESS
                                                                                        : ERROR_WRITE_FAULT;
}

// Applies `change` to the hive as it is on disk under the registry's lock and
// writes the result when `change` says it changed something. Two processes
// changing the hive at once thus both see and keep each other's work.
LSTATUS Modify(Hive which, const std::function<LSTATUS(host::RegHive&, bool& changed)>& change) {
  std::string dir = RegistryDir();
  // The lock file lives in this folder, so the folder has to exist first.
  if (!host::MakeFolders(dir, 0700)) return ERROR_ACCESS_DENIED;
  // The lock sits on a file of its own because the hive file is replaced on writing; a lock on
  // that would stay with the old file and no longer keep others out.
  int lock = open((dir + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return ERROR_ACCESS_DENIED;
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  // Read after locking, or another process's change made in between would be overwritten. It is a
  // copy, so a change that fails leaves no trace in the cache; after a successful write the next
  // CurrentHive finds a changed file and reads it.
  host::RegHive hive = CurrentHive(which);
  bool changed = false;
  LSTATUS result = change(hive, changed);
  if (result == ERROR_SUCCESS && changed) result = WriteHive(which, hive);
  close(lock);  // releases the lock
  return result;
}

// Checks the pointer against the set before it is dereferenced, so a closed or unknown handle
// gives null. The predefined roots are not in the set either; callers test those with IsRoot.
KeyHandle* Lookup(HKEY key) {
  auto* handle = reinterpret_cast<KeyHandle*>(key);
  return g_handles.count(handle) != 0 ? handle : nullptr;
}

bool IsRoot(HKEY key) { return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE; }

bool ValidLevels(const std::string& path) {
  size_t start = 0;
  for (size_t end = path.find('\\');; end = path.find('\\', start)) {
    size_t length = (end == std::string::npos ? path.size() : end) - start;
    // Length 0 catches an empty path and a leading, doubled or trailing backslash.
    if (length == 0 || length > kMaxLevelLength) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// Works out which hive and full key path `sub_key` below `root` names.
LSTATUS Resolve(HKEY root, LPCSTR sub_key, Hive& hive, std::string& path) {
  if (IsRoot(root)) {
    hive = root == HKEY_LOCAL_MACHINE ? kMachine : kUser;
    path.clear();
  } else if (KeyHandle* parent = Lookup(root)) {
    hive = parent->hive;
    path = parent->path;
  } else {
    return ERROR_INVALID_HANDLE;
  }
  std::string sub = sub_key != nullptr ? sub_key : "";
  // One final backslash is tolerated: `Quorvel\` below a handle for `SOFTWARE\Tervanik` gives
  // `SOFTWARE\Tervanik\Quorvel`. A lone backslash becomes empty here and is refused, while null or
  // "" names the root or handle itself.
  if (!sub.empty() && sub.back() == '\\') sub.pop_back();
  if (sub.empty()) return sub_key != nullptr && *sub_key != 0 ? ERROR_BAD_PATHNAME : ERROR_SUCCESS;
  if (!ValidLevels(sub)) return ERROR_BAD_PATHNAME;
  path = path.empty() ? sub : path + "\\" + sub;
  return ERROR_SUCCESS;
}

HKEY NewHandle(Hive hive, const std::string& path, bool writable, std::optional<host::RegKey> system) {
  auto* handle = new KeyHandle{hive, path, writable, std::move(system)};
  g_handles.insert(handle);
  return reinterpret_cast<HKEY>(handle);
}

bool WantsWrite(REGSAM access) { return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0; }

bool IsSystemKey(Hive hive, const std::string& path) {
  return hive == kMachine && host::IsSystemKeyPath(path);
}

// The key a handle stands for, as it is now; null when it has gone.
const host::RegKey* CurrentKey(const KeyHandle& handle) {
  // A system key answers from its copy taken on opening. Other keys are looked up anew, so another
  // process's change shows at the next query.
  if (handle.system) return &*handle.system;
  return CurrentHive(handle.hive).Find(handle.path);
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY root, LPCSTR sub_key, DWORD /*options*/, REGSAM access, HKEY* result) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Hive hive;
  std::string path;
  if (LSTATUS status = Resolve(root, sub_key, hive, path); status != ERROR_SUCCESS) return status;
  if (IsSystemKey(hive, path)) {
    if (WantsWrite(access)) return ERROR_ACCESS_DENIED;
    // This hive is local to the call, so the key is copied into the handle to outlive it.
    const host::RegHive system = host::SystemHive();
    const host::RegKey* key = system.Find(path);
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(hive, path, false, *key);
    return ERROR_SUCCESS;
  }
  // A root has an empty path and no entry in the map, so it is not looked up and always opens.
  if (!path.empty() && CurrentHive(hive).Find(path) == nullptr) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(hive, path, (access & KEY_SET_VALUE) != 0, std::nullopt);
  return ERROR_SUCCESS;
}

// Full access includes writing, so system keys are refused here and need RegOpenKeyExA with read
// access.
LSTATUS RegOpenKeyA(HKEY root, LPCSTR sub_key, HKEY* result) {
  return RegOpenKeyExA(root, sub_key, 0, KEY_ALL_ACCESS, result);
}

LSTATUS RegCreateKeyExA(HKEY root, LPCSTR sub_key, DWORD /*reserved*/, LPSTR key_class, DWORD options,
                        REGSAM access, void* security, HKEY* result, DWORD* disposition) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (key_class != nullptr || security != nullptr || options != REG_OPTION_NON_VOLATILE) {
    HostUnsupported("RegCreateKeyExA", "class, security or option");
    return ERROR_INVALID_PARAMETER;
  }
  Hive hive;
  std::string path;
  if (LSTATUS status = Resolve(root, sub_key, hive, path); status != ERROR_SUCCESS) return status;
  // A root cannot be created, only opened.
  if (path.empty()) return RegOpenKeyExA(root, nullptr, 0, access, result);
  if (IsSystemKey(hive, path)) return ERROR_ACCESS_DENIED;
  DWORD outcome = REG_OPENED_EXISTING_KEY;
  LSTATUS status = Modify(hive, [&](host::RegHive& h, bool& changed) {
    // An existing key leaves `changed` false, and the hive file is not rewritten.
    changed = h.Find(path) == nullptr;
    if (changed) {
      h.Create(path);
      outcome = REG_CREATED_NEW_KEY;
    }
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  // Set after Modify succeeded, so a failed write never reports a new key.
  if (disposition != nullptr) *disposition = outcome;
  *result = NewHandle(hive, path, (access & KEY_SET_VALUE) != 0, std::nullopt);
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (IsRoot(key)) return ERROR_SUCCESS;
  KeyHandle* handle = Lookup(key);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  g_handles.erase(handle);
  delete handle;
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* size) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  KeyHandle* handle = Lookup(key);
  if (handle == nullptr) return IsRoot(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  const host::RegKey* current = CurrentKey(*handle);
  const host::RegValue* value =
      current != nullptr ? current->FindValue(name != nullptr ? name : "") : nullptr;
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;
  if (type != nullptr) *type = value->type;
  if (size == nullptr) return ERROR_SUCCESS;
  // *size is the buffer's room on entry and the value's length on return. With 5 bytes stored and
  // room for 4, the call sets it to 5 and returns ERROR_MORE_DATA with the buffer untouched; a
  // null `data` just asks for the length. No terminator is added to strings.
  DWORD needed = static_cast<DWORD>(value->data.size());
  bool fits = data == nullptr || *size >= needed;
  *size = needed;
  if (!fits) return ERROR_MORE_DATA;
  if (data != nullptr) value->data.copy(reinterpret_cast<char*>(data), needed);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD size) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  KeyHandle* handle = Lookup(key);
  if (handle == nullptr) {
    if (IsRoot(key)) HostUnsupported("RegSetValueExA", "value on a root key");
    return ERROR_INVALID_HANDLE;
  }
  if (!handle->writable) return ERROR_ACCESS_DENIED;
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  // Exactly `size` bytes are stored: "True" passed with size 5 keeps its terminator, with size 4
  // it does not. Null data with size 0 stores an empty value.
  std::string bytes(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
  return Modify(handle->hive, [&](host::RegHive& h, bool& changed) {
    // Looked up again under the lock, as the key may have gone from the file since the handle was
    // opened.
    host::RegKey* target = h.Find(handle->path);
    if (target == nullptr) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    target->SetValue(name != nullptr ? name : "", type, bytes);
    changed = true;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  KeyHandle* handle = Lookup(key);
  if (handle == nullptr) return IsRoot(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  if (!handle->writable) return ERROR_ACCESS_DENIED;
  return Modify(handle->hive, [&](host::RegHive& h, bool& changed) {
    host::RegKey* target = h.Find(handle->path);
    // A missing key and a missing value end alike: nothing is written and the caller gets
    // ERROR_FILE_NOT_FOUND.
    changed = target != nullptr && target->DeleteValue(name != nullptr ? name : "");
    return static_cast<LSTATUS>(changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  });
}

namespace host {

std::string RegistryFolder() { return RegistryDir(); }

int RemoveStaleRegistryTemporaries() {
  // The filter accepts the two hive file names alone, compared with case.
  return RemoveStaleTemporaries(RegistryDir().c_str(), [](const std::string& name) {
    return name == kHiveNames[kUser] || name == kHiveNames[kMachine];
  });
}

}  // namespace host
