#pragma once
// The registry of dialog-state classes by name. Each class registers itself
// from a static initialiser, before main; a name is registered once
// (case-sensitive).

#include <new>

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"

class GDialog;
class GDialogData;
class GDialogState;

class GDialogStateFactory {
 public:
  using Creator = GDialogState* (*)();
  struct Entry {
    GWideString className;
    Creator create = nullptr;
  };

  // Made on first use, destroyed at process exit.
  static GDialogStateFactory& Instance();
  GDialogStateFactory(const GDialogStateFactory&) = delete;
  GDialogStateFactory& operator=(const GDialogStateFactory&) = delete;

  // 1 when added; 0 when the name is registered already.
  int Register(const char* className, Creator create);
  // A new handler of that class bound to the dialog; null (silently) for a
  // null or unknown name. The caller owns it.
  GDialogState* Create(const char* className, GDialog* dialog, GDialogData* data);
  void Clear() { entries.Free(); }
  const GArray<Entry>& GetEntries() const { return entries; }

 private:
  GDialogStateFactory() = default;
  GArray<Entry> entries;
};

// Registers a state class under its own name from a static initialiser.
template <class State>
int RegisterDialogState(const char* className) {
  return GDialogStateFactory::Instance().Register(className,
                                                  []() -> GDialogState* { return new (std::nothrow) State; });
}
