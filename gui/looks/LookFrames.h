#pragma once
// How looks find their bitmaps. A look names its first bitmap by "ID" and
// takes the ones after it in the store as its further frames. A name that
// is not found gives -1 after the store's one "Cannot find bitmap" alert,
// and then every frame of the look is -1, so the look shows nothing rather
// than whatever images happen to lie at the start of the store; a frame
// past the end of the store is -1 too. A sprite whose frame is -1 stays
// hidden.

#include <cstdint>
#include <string>
#include <vector>

#include "base/text/GWideString.h"

class GBitmapStore;
class GDictionary;
class GCAnimator;
class GDataset;
class GSprite;

namespace look_frames {

// The global index of the named bitmap over the whole store; -1 for an
// empty name (no alert) or a missing one.
int Find(const GBitmapStore* store, const GWideString& name);
// The frame `k` places after `first`: -1 when `first` is -1 or the store
// holds no image there.
int16_t After(const GBitmapStore* store, int first, int k);
// Whether the store has an image at `frame`.
bool Exists(const GBitmapStore* store, int frame);
// Shows the sprite when `shown` and its frame names an image; else hides it.
void Show(GSprite& sprite, const GBitmapStore* store, bool shown);
// The sprite's frame becomes `frame`; a frame without an image hides it.
void SetFrame(GSprite& sprite, const GBitmapStore* store, int frame);
// The bitmap names of a list "a,b,c", split as command arguments are.
std::vector<std::string> Names(const GWideString& list);

// The text a caption shows for its key: with translation on, a key longer
// than two characters is looked up in the dictionary (when there is one),
// unless it starts with "~", which is dropped and the rest shown as it is.
GWideString CaptionText(const GWideString& key, bool translate, GDictionary* dictionary);

// Places a look by "Pos_x", "Pos_y" and "Align": nonzero Align makes the
// position the look's centre (SetCenter), else its top-left (SetPos).
void Place(GCAnimator& look, GDataset* node);

}  // namespace look_frames
