/*
 * Deletes each listed font before freeing the list that points to them.
 */
#include "gui/core/GOldFontManager.h"

void GOldFontManager::DeleteAll() {
  for (int i = 0; i < fonts.Count(); ++i) delete fonts.At(i)->font;
  fonts.Free();
}
