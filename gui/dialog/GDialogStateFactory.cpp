/*
 * Maps class names to creator functions in a list searched from the front, and binds each new
 * handler to its dialog.
 */
#include "gui/dialog/GDialogStateFactory.h"

#include "gui/dialog/GDialogState.h"

GDialogStateFactory& GDialogStateFactory::Instance() {
  // Built on the first call, so static initialisers in other source files can register in whatever
  // order they run.
  static GDialogStateFactory registry;
  return registry;
}

int GDialogStateFactory::Register(const char* className, Creator create) {
  if (className == nullptr) return 0;
  for (int i = 0; i < entries.Count(); ++i) {
    if (entries.At(i)->className == className) return 0;
  }
  Entry entry;
  entry.className = className;
  entry.create = create;
  entries.Append(entry);
  return 1;
}

GDialogState* GDialogStateFactory::Create(const char* className, GDialog* dialog, GDialogData* data) {
  if (className == nullptr) return nullptr;
  for (int i = 0; i < entries.Count(); ++i) {
    if (entries.At(i)->className != className) continue;
    GDialogState* state = entries.At(i)->create();
    // A creator made by RegisterDialogState returns null when memory runs out; the caller then
    // gets that null.
    if (state != nullptr) state->Init(dialog, data);
    return state;
  }
  return nullptr;
}
