#include "graphics/sprite/GSpriteLayer.h"

#include <algorithm>

#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GDrawMode.h"
#include "platform/window/GAppWindow.h"

namespace {

bool IsEmpty(const GRect& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

// Screens hold thousands of sprites, most of them hidden, each in a block of
// its own: the walks over them ask for the sprite some places on while they
// test this one, far enough ahead to cover a trip to memory. What the test
// reads lies in one line.
constexpr int kPrefetchDistance = 24;

void Prefetch(const GSpriteList& list, int i) {
  if (i + kPrefetchDistance < list.Count()) __builtin_prefetch(&(*list.At(i + kPrefetchDistance))->visible);
}

// As Prefetch, leaving out a sprite the render walk will pass over.
void PrefetchUnlessDormant(const GSpriteList& list, const std::vector<GSprite*>& dormant, int i) {
  const int ahead = i + kPrefetchDistance;
  if (ahead >= list.Count()) return;
  GSprite* sprite = *list.At(ahead);
  if (dormant[static_cast<size_t>(ahead)] != sprite) __builtin_prefetch(&sprite->visible);
}

// The change test. A whole-pixel sprite compares the integer parts of its
// position, a sub-pixel sprite the exact values; both are tested on their
// mirror. The colour table counts only for sprites whose own mode member
// names a colour-table mode. Anything else that changes a sprite's picture
// (its mode, alignment or image contents) is for its owner to signal, by
// setting drawnFrame to a frame it never shows.
bool IsUnchanged(const GSprite& s) {
  const bool samePosition = s.subPixel ? s.x == s.drawnX && s.y == s.drawnY
                                       : s.x.ToInt() == s.drawnX.ToInt() && s.y.ToInt() == s.drawnY.ToInt();
  return s.visible == s.drawnVisible && s.frame.ToInt() == s.drawnFrame.ToInt() && samePosition &&
         s.mirror == s.drawnMirror && s.alpha == s.drawnAlpha &&
         (!UsesColourTable(s.drawMode) || s.colourTable == s.drawnColourTable);
}

// The left-top corner of an image of w x h placed at (x, y) by alignment;
// false for an alignment that places nothing.
bool AlignedCorner(uint8_t alignment, int x, int y, int w, int h, int& left, int& top) {
  switch (alignment) {
    case alLeftTop:
      left = x, top = y;
      return true;
    case alCentre:
      left = x - w / 2, top = y - h / 2;
      return true;
    case alRightTop:
      left = x - w + 1, top = y;
      return true;
    case alLeftBottom:
      left = x, top = y - h + 1;
      return true;
    case alRightBottom:
      left = x - w + 1, top = y - h + 1;
      return true;
    case alBottomCentre:
      left = x - w / 2, top = y - h + 1;
      return true;
    default:
      return false;
  }
}

// The area a sprite covers. A sub-pixel sprite leaves out the image's outer
// ring, which the bilinear drawing needs as neighbours only, and reaches one
// pixel further right or down where its position has a fraction. An
// alignment that places nothing keeps the rectangle's corner.
void ComputeScreenRect(GSprite& s, const GImage* image) {
  const int w = image != nullptr ? image->width : 0;
  const int h = image != nullptr ? image->height : 0;
  int left = s.screenRect.left, top = s.screenRect.top;
  const int inset = s.subPixel ? 1 : 0;
  if (AlignedCorner(s.alignment, s.x.ToInt(), s.y.ToInt(), w, h, left, top)) {
    left += inset;
    top += inset;
  }
  int right = left + w - 1, bottom = top + h - 1;
  if (s.subPixel) {
    right += (s.x.Fraction() != 0 ? 1 : 0) - 2;
    bottom += (s.y.Fraction() != 0 ? 1 : 0) - 2;
  }
  s.screenRect.Set(left, top, right, bottom);
}

void RememberDrawn(GSprite& s) {
  s.drawnAlpha = s.alpha;
  s.drawnFrame = s.frame;
  s.drawnVisible = s.visible;
  s.drawnX = s.x;
  s.drawnY = s.y;
  s.drawnRect = s.screenRect;
  s.drawnColourTable = s.colourTable;
  s.drawnMirror = s.mirror;
}

// Every blitter member behind one signature, so that a mode and a mirror
// select a function from a table and the sprite supplies the arguments its
// mode takes.
using Member = void (*)(GImage* target, const GImage* image, int16_t x, int16_t y, const GSprite& s,
                        const GRect* clip);
using SubPixelMember = void (*)(GImage* target, const GImage* image, int16_t x, int16_t y, int16_t fx,
                                int16_t fy, const GSprite& s, const GRect* clip);

using Plain = void (*)(GImage*, const GImage*, int16_t, int16_t, const GRect*);
using WithAlpha = void (*)(GImage*, const GImage*, int16_t, int16_t, uint8_t, const GRect*);
using WithTable = void (*)(GImage*, const GImage*, int16_t, int16_t, const uint32_t*, const GRect*);
using WithTableAlpha = void (*)(GImage*, const GImage*, int16_t, int16_t, const uint32_t*, uint8_t,
                                const GRect*);
using SubPlain = void (*)(GImage*, const GImage*, int16_t, int16_t, int16_t, int16_t, const GRect*);
using SubAlpha = void (*)(GImage*, const GImage*, int16_t, int16_t, int16_t, int16_t, uint8_t, const GRect*);

template <Plain f>
void CallPlain(GImage* t, const GImage* i, int16_t x, int16_t y, const GSprite&, const GRect* c) {
  f(t, i, x, y, c);
}
template <WithAlpha f>
void CallAlpha(GImage* t, const GImage* i, int16_t x, int16_t y, const GSprite& s, const GRect* c) {
  f(t, i, x, y, s.alpha, c);
}
template <WithTable f>
void CallTable(GImage* t, const GImage* i, int16_t x, int16_t y, const GSprite& s, const GRect* c) {
  f(t, i, x, y, s.colourTable, c);
}
template <WithTableAlpha f>
void CallTableAlpha(GImage* t, const GImage* i, int16_t x, int16_t y, const GSprite& s, const GRect* c) {
  f(t, i, x, y, s.colourTable, s.alpha, c);
}
template <SubPlain f>
void CallSubPlain(GImage* t, const GImage* i, int16_t x, int16_t y, int16_t fx, int16_t fy, const GSprite&,
                  const GRect* c) {
  f(t, i, x, y, fx, fy, c);
}
template <SubAlpha f>
void CallSubAlpha(GImage* t, const GImage* i, int16_t x, int16_t y, int16_t fx, int16_t fy, const GSprite& s,
                  const GRect* c) {
  f(t, i, x, y, fx, fy, s.alpha, c);
}

#define MIRRORS(call, member) \
  { call<member>, call<member##MirrorX>, call<member##MirrorY>, call<member##MirrorXY> }

template <class M>
struct ModeMembers {
  uint8_t mode;
  M members[4];
};

constexpr ModeMembers<Member> kWholePixel[] = {
    {dmOpaque, MIRRORS(CallPlain, BlitOpaque)},
    {dmColourKey, MIRRORS(CallPlain, BlitColourKey)},
    {dmPlane, MIRRORS(CallPlain, BlitPlane)},
    {dmPlaneAlpha, MIRRORS(CallAlpha, BlitPlaneAlpha)},
    {dmAlpha, MIRRORS(CallAlpha, BlitAlpha)},
    {dmColourKeyAlpha, MIRRORS(CallAlpha, BlitColourKeyAlpha)},
    {dmTablePlaneAlpha, MIRRORS(CallTableAlpha, BlitTablePlaneAlpha)},
    {dmTablePlane, MIRRORS(CallTable, BlitTablePlane)},
    {dmLighten, MIRRORS(CallPlain, BlitLighten)},
    {dmDarken, MIRRORS(CallPlain, BlitDarken)},
    {dmIndexed, MIRRORS(CallPlain, BlitIndexed)},
    {dmIndexedAlpha, MIRRORS(CallAlpha, BlitIndexedAlpha)},
    {dmIndexedColourKey, MIRRORS(CallPlain, BlitIndexedColourKey)},
    {dmIndexedColourKeyAlpha, MIRRORS(CallAlpha, BlitIndexedColourKeyAlpha)},
    {dmIndexedPlane, MIRRORS(CallPlain, BlitIndexedPlane)},
    {dmIndexedPlaneAlpha, MIRRORS(CallAlpha, BlitIndexedPlaneAlpha)},
};

constexpr ModeMembers<SubPixelMember> kSubPixel[] = {
    {dmPlane, MIRRORS(CallSubPlain, BlitPlaneSubPixel)},
    {dmPlaneAlpha, MIRRORS(CallSubAlpha, BlitPlaneAlphaSubPixel)},
    {dmLighten, MIRRORS(CallSubAlpha, BlitLightenSubPixel)},
    {dmDarken, MIRRORS(CallSubPlain, BlitDarkenSubPixel)},
};

#undef MIRRORS

// The member for a mode and mirror, or null: modes without members and
// mirrors above 3 draw nothing.
template <class M, size_t n>
M FindMember(const ModeMembers<M> (&table)[n], uint8_t mode, uint8_t mirror) {
  if (mirror < 4) {
    for (const auto& entry : table) {
      if (entry.mode == mode) return entry.members[mirror];
    }
  }
  return nullptr;
}

// Whether the image holds what the mode reads. Drawing an image of another
// kind (palette indexes as 24-bit colours, colour-table values as indexes)
// would read past its blocks, so such a sprite draws nothing.
bool ImageSuitsMode(const GImage& image, uint8_t mode) {
  const bool indexed = IsIndexedType(image.type);
  const bool tableValues = UsesColourTable(image.type);
  const bool pixels = image.GetPixels() != nullptr, plane = image.GetPlane() != nullptr;
  const bool colours = pixels && !indexed && !tableValues;
  switch (mode) {
    case dmOpaque:
    case dmColourKey:
    case dmAlpha:
    case dmColourKeyAlpha:
      return colours;
    case dmPlane:
    case dmPlaneAlpha:
      return colours && plane;
    case dmTablePlaneAlpha:
    case dmTablePlane:
      return pixels && plane;
    case dmLighten:
    case dmDarken:
      return plane;
    case dmIndexed:
    case dmIndexedAlpha:
    case dmIndexedColourKey:
    case dmIndexedColourKeyAlpha:
      return indexed && pixels;
    case dmIndexedPlane:
    case dmIndexedPlaneAlpha:
      return indexed && pixels && plane;
    default:
      return false;
  }
}

// Modes a sub-pixel sprite draws at a whole position: those with sub-pixel
// members, and the colour-table modes, whose images carry the same ring.
bool DrawsAtWholeSubPixel(uint8_t mode) {
  return mode == dmPlane || mode == dmPlaneAlpha || mode == dmTablePlaneAlpha || mode == dmTablePlane ||
         mode == dmLighten || mode == dmDarken;
}

}  // namespace

int GSpriteLayer::Update() {
  if (sprites == nullptr) return 1;
  for (int i = 0; i < sprites->Count(); ++i) {
    Prefetch(*sprites, i);
    (*sprites->At(i))->Update();
  }
  return 1;
}

int GSpriteLayer::Attach(GAppWindow* appWindow, GBitmapStore* imageStore, GSpriteList* spriteList,
                         GDirtyRectList* dirtyList) {
  window = appWindow;
  GDibSurface* backBuffer = appWindow != nullptr ? GDibSurface::From(appWindow->GetBackBuffer()) : nullptr;
  return AttachSurface(backBuffer, imageStore, spriteList, dirtyList);
}

int GSpriteLayer::AttachSurface(GDibSurface* surface, GBitmapStore* imageStore, GSpriteList* spriteList,
                                GDirtyRectList* dirtyList) {
  target = surface;
  store = imageStore;
  sprites = spriteList;
  dirty = dirtyList;
  return OnAttach();
}

int GSpriteLayer::AddSprite(GSprite* sprite) {
  if (sprite == nullptr || sprites == nullptr) return 0;
  return sprites->Push(sprite) >= 0 ? 1 : 0;
}

void GSpriteLayer::RemoveSprite(GSprite* sprite) {
  if (sprites == nullptr) return;
  for (int i = 0; i < sprites->Count(); ++i) {
    if (*sprites->At(i) == sprite) {
      sprites->EraseRange(i, 1);
      return;
    }
  }
}

void GSpriteLayer::RemoveSprites(std::vector<GSprite*> gone) {
  if (sprites == nullptr || gone.empty()) return;
  std::sort(gone.begin(), gone.end());
  // Each of `gone` takes out one place, the first that holds it.
  std::vector<bool> taken(gone.size(), false);
  const int count = sprites->Count();
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    GSprite* sprite = *sprites->At(i);
    auto it = std::lower_bound(gone.begin(), gone.end(), sprite);
    while (it != gone.end() && *it == sprite && taken[static_cast<size_t>(it - gone.begin())]) ++it;
    if (it != gone.end() && *it == sprite) {
      taken[static_cast<size_t>(it - gone.begin())] = true;
      continue;
    }
    *sprites->At(kept++) = sprite;
  }
  sprites->EraseRange(kept, count - kept);
}

bool GSpriteLayer::Render(GRect& rect, int seed, int first) {
  if (target == nullptr || sprites == nullptr || dirty == nullptr) return false;
  first = std::max(first, 0);
  // Collect what must be redrawn.
  dirty->Clear();
  if (seed != 0 && !IsEmpty(rect)) dirty->Push(rect);
  live.clear();
  if (dormantUnparks != GSprite::Unparks()) {
    dormant.clear();
    dormantUnparks = GSprite::Unparks();
  }
  dormant.resize(static_cast<size_t>(sprites->Count()), nullptr);
  for (int i = first; i < sprites->Count(); ++i) {
    GSprite* sprite = *sprites->At(i);
    GSprite*& dormantHere = dormant[static_cast<size_t>(i)];
    if (dormantHere == sprite) continue;
    PrefetchUnlessDormant(*sprites, dormant, i);
    GSprite& s = *sprite;
    if (!s.visible && !s.drawnVisible) {
      // Written only when it changes, so that the many hidden sprites of a
      // screen stay clean in the cache.
      if (s.change != scUnchanged) s.change = scUnchanged;
      dormantHere = s.parked != 0 ? sprite : nullptr;
      continue;
    }
    dormantHere = nullptr;
    live.push_back(&s);
    UpdateSpriteRect(s);
  }
  const size_t based = static_cast<size_t>(FollowStillBase(dirty->Count() != 0));
  if (dirty->Count() == 0) return false;
  dirtyBounds = *dirty->At(0);
  for (int i = 1; i < dirty->Count(); ++i) GRect::Union(dirtyBounds, dirtyBounds, *dirty->At(i));
  // Redraw it: background first, then every sprite in order.
  target->Lock();
  if (based > 0) {
    CopyStillBase();
  } else if (fill == 1) {
    for (int i = 0; i < dirty->Count(); ++i) FillRect24(target, fillColour, dirty->At(i));
  }
  for (size_t i = based; i < live.size(); ++i) {
    GSprite* s = live[i];
    DrawSprite(*s);
    if (s->change != scUnchanged) RememberDrawn(*s);
  }
  target->Unlock();
  rect = dirtyBounds;
  return true;
}

GImage* GSpriteLayer::ImageOf(const GSprite& sprite) const {
  return store != nullptr ? store->GetImage(sprite.frame.ToInt()) : nullptr;
}

void GSpriteLayer::MarkDirty(const GRect& rect) {
  if (!IsEmpty(rect)) GDirtyRectList::Add(*dirty, rect);
}

// Decides whether the sprite changed since it was last drawn and marks the
// areas to redraw: where it is now when it shows, where it was when it
// shows no more. A self-drawn sprite keeps its own rectangle; one that
// appears at whole-pixel positioning also redraws where it was last drawn.
void GSpriteLayer::UpdateSpriteRect(GSprite& s) {
  if (IsUnchanged(s)) {
    s.change = scUnchanged;
    return;
  }
  const bool selfDrawn = s.drawMode == dmSelfDrawn;
  if (s.visible && !selfDrawn) ComputeScreenRect(s, ImageOf(s));
  if (!s.visible) {
    MarkDirty(s.drawnRect);
    s.change = scHidden;
  } else if (!s.drawnVisible) {
    MarkDirty(s.screenRect);
    if (selfDrawn && !s.subPixel) MarkDirty(s.drawnRect);
    s.change = scShown;
  } else {
    MarkDirty(s.screenRect);
    MarkDirty(s.drawnRect);
    s.change = scChanged;
  }
}

// A changed sprite is drawn once, whole; an unchanged one once per dirty
// area it meets, clipped to it. Dirty areas never overlap, so no pixel of a
// sprite is blended twice in a pass. Most unchanged sprites lie away from
// every dirty area: they are passed over on the areas' bounds, and the
// image is looked up only for a sprite that meets one.
void GSpriteLayer::DrawSprite(GSprite& s) {
  if (s.change == scHidden) return;
  const bool whole = s.change != scUnchanged;
  if (!whole && !GRect::Overlaps(dirtyBounds, s.screenRect)) return;
  if (s.drawMode == dmSelfDrawn) {
    const GRect all(0, 0, target->width - 1, target->height - 1);
    if (whole) {
      s.Draw(target, &all);
      return;
    }
    GRect clip;
    for (int i = 0; i < dirty->Count(); ++i) {
      if (GRect::Intersect(clip, *dirty->At(i), s.screenRect)) s.Draw(target, &clip);
    }
    return;
  }
  if (whole) {
    if (GImage* image = ImageOf(s)) Blit(target, s, *image, nullptr);
    return;
  }
  GImage* image = nullptr;
  GRect clip;
  for (int i = 0; i < dirty->Count(); ++i) {
    if (!GRect::Intersect(clip, *dirty->At(i), s.screenRect)) continue;
    if (image == nullptr && (image = ImageOf(s)) == nullptr) return;
    Blit(target, s, *image, &clip);
  }
}

// Draws the sprite's image by its effective mode: its own mode, or the
// image's type for dmImageType. A sub-pixel sprite at a fractional position
// is resampled; at a whole position it is drawn one pixel up and left of
// its rectangle, so that the image's ring falls outside it.
void GSpriteLayer::Blit(GImage* into, const GSprite& s, const GImage& image, const GRect* clip) {
  const uint8_t mode = s.drawMode == dmImageType ? image.type : s.drawMode;
  if (!ImageSuitsMode(image, mode)) return;
  const int16_t left = s.screenRect.left, top = s.screenRect.top;
  if (!s.subPixel) {
    if (Member member = FindMember(kWholePixel, mode, s.mirror)) member(into, &image, left, top, s, clip);
    return;
  }
  const int16_t fx = static_cast<int16_t>(s.x.Fraction()), fy = static_cast<int16_t>(s.y.Fraction());
  if (fx != 0 || fy != 0) {
    if (SubPixelMember member = FindMember(kSubPixel, mode, s.mirror)) {
      member(into, &image, left, top, fx, fy, s, clip);
    }
  } else if (DrawsAtWholeSubPixel(mode)) {
    if (Member member = FindMember(kWholePixel, mode, s.mirror)) {
      member(into, &image, static_cast<int16_t>(left - 1), static_cast<int16_t>(top - 1), s, clip);
    }
  }
}
