/*
 * Keeps the set of open handles behind one mutex, so a handle is looked up by its pointer value
 * before the object behind it is touched.
 */
#include "host/core/w32handle.h"

#include <mutex>
#include <unordered_set>

namespace {

std::mutex g_mutex;
std::unordered_set<host::KernelObject*>& Open() {
  // Never destroyed, so handles can still be closed while static objects are torn down.
  static auto* open = new std::unordered_set<host::KernelObject*>;
  return *open;
}

}  // namespace

BOOL CloseHandle(HANDLE handle) {
  auto* object = static_cast<host::KernelObject*>(handle);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (Open().erase(object) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Runs after the lock is released, so a destructor may itself close handles.
  delete object;
  return TRUE;
}

namespace host {

HANDLE OpenHandle(KernelObject* object) {
  if (object == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  Open().insert(object);
  return object;
}

KernelObject* FindHandle(HANDLE handle) {
  auto* object = static_cast<KernelObject*>(handle);
  std::lock_guard<std::mutex> lock(g_mutex);
  return Open().count(object) != 0 ? object : nullptr;
}

}  // namespace host
