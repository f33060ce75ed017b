/*
 * Shared helpers that turn bitmap names into store indices, decide whether a sprite may be
 * visible, and read captions and positions for looks. An index of -1 stands for "no bitmap"
 * throughout, and each helper accepts it.
 */
#include "gui/looks/LookFrames.h"

#include "base/data/GDataset.h"
#include "base/data/GDictionary.h"
#include "base/text/GString.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/sprite/GSprite.h"
#include "gui/core/GCAnimator.h"
#include "gui/command/GCommandArgs.h"

namespace look_frames {

int Find(const GBitmapStore* store, const GWideString& name) {
  if (store == nullptr || name.IsEmpty()) return -1;
  return store->FindByName(name.Narrow(), 0, -1);
}

int16_t After(const GBitmapStore* store, int first, int k) {
  // Without the test on first, a missing bitmap would turn into a real one: -1 + 1 is 0, the first
  // image of the store.
  if (first < 0 || !Exists(store, first + k)) return -1;
  return static_cast<int16_t>(first + k);
}

bool Exists(const GBitmapStore* store, int frame) {
  return frame >= 0 && store != nullptr && store->GetImage(frame) != nullptr;
}

void Show(GSprite& sprite, const GBitmapStore* store, bool shown) {
  sprite.visible = shown && Exists(store, sprite.frame.ToInt()) ? 1 : 0;
}

void SetFrame(GSprite& sprite, const GBitmapStore* store, int frame) {
  sprite.frame = GFixed::FromInt(frame);
  // Only ever hides; a sprite that should reappear on a valid frame needs a call to Show.
  if (!Exists(store, frame)) sprite.visible = 0;
}

std::vector<std::string> Names(const GWideString& list) {
  std::vector<std::string> names;
  const GString text(list.Narrow());
  GCommandArgs args(',');
  args.Split(text.Text());
  for (int i = 0; i < args.Count(); ++i) {
    const char* field = args.GetField(i, text.Text());
    // A std::string must not be built from a null pointer; the empty entry also keeps later names
    // at their positions in the list.
    names.emplace_back(field != nullptr ? field : "");
  }
  return names;
}

GWideString CaptionText(const GWideString& key, bool translate, GDictionary* dictionary) {
  // The length test comes before the "~" test, so "~A" is shown with its tilde while "~Yes"
  // becomes "Yes".
  if (!translate || key.Length() <= 2) return key;
  if (key.At(0) == u'~') return key.SubString(1, key.Length() - 1);
  return dictionary != nullptr ? dictionary->Lookup(key) : key;
}

void Place(GCAnimator& look, GDataset* node) {
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  if (node->GetAttributeInt("Align", 0) != 0) {
    look.SetCenter(px, py);
  } else {
    look.SetPos(px, py);
  }
}

}  // namespace look_frames
