/*
 * Serves module loading from a table of fakes and records the screensaver settings it is sent.
 * AddModule fills the table, LoadLibraryA hands out a Module's address as its handle, and
 * GetProcAddress and FreeLibrary accept that handle only while its load count is above zero. One
 * mutex in ModuleState guards both the table and the recorded settings.
 */
#include "host/system/w32module.h"

#include <SDL.h>
#include <strings.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/test/w32test_module.h"

namespace {

struct Module {
  std::string name;
  std::vector<std::pair<std::string, FARPROC>> exports;
  int loads = 0;
};

struct ModuleState {
  std::mutex mutex;
  // Each Module has its own allocation, so its address, which is the handle, holds while the
  // vector grows.
  std::vector<std::unique_ptr<Module>> modules;
  std::vector<std::pair<UINT, UINT>> settings;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

// Call with the mutex held. The handle is only compared with known addresses and never
// dereferenced, so a null or made-up one yields null.
Module* FindLoaded(HMODULE handle) {
  for (auto& m : State().modules)
    if (reinterpret_cast<HMODULE>(m.get()) == handle && m->loads > 0) return m.get();
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
  if (name == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(State().mutex);
  for (auto& m : State().modules) {
    if (strcasecmp(m->name.c_str(), name) != 0) continue;
    ++m->loads;
    return reinterpret_cast<HMODULE>(m.get());
  }
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (name == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(State().mutex);
  const Module* m = FindLoaded(module);
  if (m == nullptr) return nullptr;
  for (const auto& [exportName, function] : m->exports)
    if (exportName == name) return function;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> lock(State().mutex);
  Module* m = FindLoaded(module);
  if (m == nullptr) return FALSE;
  // Two loads need two frees: the count goes 2, 1, 0, and the next call returns FALSE. The entry
  // stays in the table and can be loaded again.
  --m->loads;
  return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID, UINT) {
  if (action != SPI_SETSCREENSAVERRUNNING && action != SPI_SETSCREENSAVEACTIVE) return FALSE;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().settings.emplace_back(action, param);
  }
  if (action == SPI_SETSCREENSAVERRUNNING && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    if (param != 0) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
  return TRUE;
}

namespace w32test {

void AddModule(const std::string& name, const std::vector<std::pair<std::string, FARPROC>>& exports) {
  std::lock_guard<std::mutex> lock(State().mutex);
  for (auto& m : State().modules) {
    if (strcasecmp(m->name.c_str(), name.c_str()) == 0) {
      // Changing the entry in place keeps its handle and load count valid.
      m->exports = exports;
      return;
    }
  }
  auto m = std::make_unique<Module>();
  m->name = name;
  m->exports = exports;
  State().modules.push_back(std::move(m));
}

void ResetModules() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().modules.clear();
  State().settings.clear();
}

int LoadedModuleCount() {
  std::lock_guard<std::mutex> lock(State().mutex);
  int count = 0;
  // Adds up loads, not modules: one module loaded twice counts as 2.
  for (const auto& m : State().modules) count += m->loads;
  return count;
}

std::vector<std::pair<UINT, UINT>> SystemParameterCalls() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().settings;
}

}  // namespace w32test
