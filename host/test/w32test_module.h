#pragma once
// Test controls for loadable modules and the system settings.

#include <string>
#include <utility>
#include <vector>

#include "host/system/w32module.h"

namespace w32test {
// Puts a module with these exports into the fake-module table (replacing one
// of the same name); LoadLibraryA finds it from now on.
void AddModule(const std::string& name, const std::vector<std::pair<std::string, FARPROC>>& exports);
// Empties the table and forgets loads and settings.
void ResetModules();
// How many modules are loaded and not yet freed.
int LoadedModuleCount();
// Every SystemParametersInfoA call as (action, param), oldest first.
std::vector<std::pair<UINT, UINT>> SystemParameterCalls();
}  // namespace w32test
