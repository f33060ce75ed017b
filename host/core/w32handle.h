#pragma once
// Kernel object handles and CloseHandle. Every object the layer hands out as
// a HANDLE (open files, file mappings) derives from host::KernelObject and is
// registered while open, so that closing a handle twice, or one that was
// never ours, fails instead of freeing memory it does not own.

#include "host/core/w32base.h"

// Frees the object behind the handle; FALSE with ERROR_INVALID_HANDLE when it
// is not an open handle of this layer.
BOOL CloseHandle(HANDLE handle);

namespace host {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Registers a new object and returns it as a handle; null for null.
HANDLE OpenHandle(KernelObject* object);
// The object behind an open handle, or null.
KernelObject* FindHandle(HANDLE handle);

// The object behind an open handle when it is of type T, else null.
template <typename T>
T* FindHandleAs(HANDLE handle) {
  return dynamic_cast<T*>(FindHandle(handle));
}

}  // namespace host
