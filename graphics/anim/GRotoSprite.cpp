#include "graphics/anim/GRotoSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/math/MathRoutines.h"
#include "graphics/anim/TransformWalk.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GBlitter.h"

namespace {

// The largest side of a cached image; a sprite scaled past it draws
// straight into the target instead.
constexpr int kLargestCache = 2048;

// 0 to 360 with 360 excluded; a value that is not a number counts as 0.
float AngleBelow360(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  angle = std::fmod(angle, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  return angle >= 360.0f ? 0.0f : angle;
}

// Runs up to this many pixels wide are blanked by plain stores: the strips
// about a particle's picture are a column or two, and a call of memset for
// each of their rows cost as much as the resampling.
constexpr int kNarrowRun = 4;

// Sets n bytes at p, n at most 3 * kNarrowRun: the bound lets the compiler
// keep the stores rather than call memset.
inline void FillNarrow(uint8_t* p, int n, uint8_t value) {
  n = std::min(n, 3 * kNarrowRun);
  for (int i = 0; i < n; ++i) p[i] = value;
}

// Blanks the rectangle from (left, top) to the column and row before (cols,
// rows) of the image: black, transparent.
void ClearArea(GImage& image, int left, int top, int cols, int rows) {
  cols = std::min(cols, static_cast<int>(image.width));
  rows = std::min(rows, static_cast<int>(image.height));
  if (cols <= left || rows <= top) return;
  const int n = cols - left;
  uint8_t* pixels = image.GetBytesPerPixel() == 3 ? image.GetPixels() : nullptr;
  uint8_t* plane = image.GetPlane();
  const int pitch = image.GetPitch(), width = image.width;
  for (int r = top; r < rows; ++r) {
    uint8_t* colour = pixels != nullptr ? pixels + r * pitch + left * 3 : nullptr;
    uint8_t* opacity = plane != nullptr ? plane + r * width + left : nullptr;
    if (n <= kNarrowRun) {
      if (colour != nullptr) FillNarrow(colour, n * 3, 0);
      if (opacity != nullptr) FillNarrow(opacity, n, 255);
    } else {
      if (colour != nullptr) std::memset(colour, 0, static_cast<size_t>(n) * 3);
      if (opacity != nullptr) std::memset(opacity, 255, static_cast<size_t>(n));
    }
  }
}

// Blanks the top-left cols x rows of the image but the top-left keptCols x
// keptRows, which the caller is about to overwrite.
void ClearAround(GImage& image, int keptCols, int keptRows, int cols, int rows) {
  keptCols = std::max(keptCols, 0);
  keptRows = std::max(keptRows, 0);
  ClearArea(image, keptCols, 0, cols, std::min(keptRows, rows));
  ClearArea(image, 0, keptRows, cols, rows);
}

bool SameWalk(const walk::Steps& a, const walk::Steps& b) {
  return a.u == b.u && a.v == b.v && a.colU == b.colU && a.colV == b.colV && a.rowU == b.rowU &&
         a.rowV == b.rowV;
}

bool IsPlaneMode(int mode) { return mode == dmPlane || mode == dmPlaneAlpha; }

}  // namespace

GRotoSprite::GRotoSprite() {
  drawMode = dmSelfDrawn;
  alpha = 255;
  alignment = alCentre;
  x = y = GFixed::FromInt(0);
  drawnFrame = GFixed::FromInt(-1);
}

GRotoSprite::~GRotoSprite() {
  DropCache();
  delete spareCache;
}

GImage* GRotoSprite::FrameImage() const {
  return bitmapStore != nullptr ? bitmapStore->GetImage(frame.ToInt()) : nullptr;
}

void GRotoSprite::DropCache() {
  delete cachedImage;
  cachedImage = nullptr;
}

void GRotoSprite::Update() {
  if (!visible && !drawnVisible) return;
  angle = AngleBelow360(angle);
  const bool turned =
      angle != lastAngle || scale != lastScale || scaleX != lastScaleX || scaleY != lastScaleY;
  const bool newPicture = frame != drawnFrame || colourTable != drawnColourTable;
  const GImage* image = FrameImage();
  if ((turned || newPicture || x != drawnX || y != drawnY) && image != nullptr) {
    bool rebuild = newPicture;
    if (newPicture) {
      // Kept aside for the new picture's cache when it is large enough and
      // of the same mode, as for a particle's next frame or next effect.
      delete spareCache;
      spareCache = cachedImage;
      cachedImage = nullptr;
    }
    if (turned || rebuild) {
      const bool wasMapped = mapped;
      mapped = RotateScaleTransform(transform, image->width, image->height, angle, scale, scaleX, scaleY,
                                    nullptr) != 0;
      // A turn or scale that leaves the walk as it was (the resampler sees
      // whole degrees and 16.16 steps) gives the cache's bytes again. The
      // direct drawing keeps redrawing: it tells no angle from a small one.
      rebuild = rebuild || !cacheEnabled || !wasMapped || !mapped || !SameWalkAsCache();
      if (rebuild) drawnFrame = GFixed::FromInt(-1);
    }
    Place();
    if (cacheEnabled) {
      // The cache was sized for the largest scale along either axis.
      if (scale * std::max(scaleX, scaleY) > cacheScale) DropCache();
      if (cachedImage == nullptr) {
        MakeCache(*image);
        rebuild = true;
      }
      if (rebuild && cachedImage != nullptr) RequestResample();
    }
  }
  lastPivotOffsetX = pivotOffsetX;
  lastPivotOffsetY = pivotOffsetY;
  lastAngle = angle;
  lastScale = scale;
  lastScaleX = scaleX;
  lastScaleY = scaleY;
}

// Blank first: the resamplers leave the rest of a larger cache, and a
// sub-pixel blit reads one column and row past the rectangle. The
// resamplers and the blits stay inside the transform's size from the
// top-left corner, so only that of the last and of this resampling can hold
// anything but blank; of it, the part the resampler writes is left to it.
void GRotoSprite::Resample(const GImage& image, const uint32_t* table) {
  const int w = transform.GetWidth(), h = transform.GetHeight();
  const int cols = std::max(usedWidth, w), rows = std::max(usedHeight, h);
  const bool indexed = image.type == dmTablePlaneAlpha || image.type == dmTablePlane;
  // What the resampler writes next need not be blanked: colour and plane
  // of all but the last column and row (the colour-and-plane member) or of
  // all of it (the indexed one). The others leave the colour or the plane
  // as it was.
  const bool both = image.GetPixels() != nullptr && image.GetPlane() != nullptr;
  const int ring = indexed ? 0 : 1;
  ClearAround(*cachedImage, both ? w - ring : 0, both ? h - ring : 0, cols, rows);
  usedWidth = w;
  usedHeight = h;
  const int done = indexed ? ResampleIndexedPlane(cachedImage, &image, table, transform)
                           : ResampleImage(cachedImage, &image, transform);
  if (done == 0) ClearArea(*cachedImage, 0, 0, cols, rows);
}

// The walk is taken now: an Update that keeps it keeps the request, one that
// changes it asks again.
void GRotoSprite::RequestResample() {
  resamplePending = true;
  pendingFrame = frame.ToInt();
  pendingTable = colourTable;
  cacheSteps = walk::Start(transform, transform.bounds.left, transform.bounds.top);
  cacheWidth = transform.GetWidth();
  cacheHeight = transform.GetHeight();
}

const GImage* GRotoSprite::Cache() {
  if (cachedImage == nullptr) return nullptr;
  if (resamplePending) {
    resamplePending = false;
    const GImage* image = bitmapStore != nullptr ? bitmapStore->GetImage(pendingFrame) : nullptr;
    if (image != nullptr) Resample(*image, pendingTable);
  }
  return cachedImage;
}

bool GRotoSprite::SameWalkAsCache() const {
  return cachedImage != nullptr && transform.GetWidth() == cacheWidth && transform.GetHeight() == cacheHeight &&
         SameWalk(walk::Start(transform, transform.bounds.left, transform.bounds.top), cacheSteps);
}

// A square that holds the frame turned any way at the largest scale seen,
// blank (transparent where it has a plane) until it is filled: the spare one
// when it is large enough (only the transform's size from the top-left
// corner is ever drawn), else a new one.
void GRotoSprite::MakeCache(const GImage& frame) {
  const float s = transform.scale * std::max(transform.scaleX, transform.scaleY);
  cacheScale = s > 1.0f ? s : 1.0f;
  const uint32_t diagonal =
      ISqrt(static_cast<uint32_t>(frame.height * frame.height + frame.width * frame.width));
  const float side = static_cast<float>(diagonal + 1) * cacheScale;
  if (!(side < kLargestCache)) return;
  const int n = static_cast<int>(side) + 2;
  // The cache holds colour already looked up in the colour table.
  blendMode = frame.type;
  if (frame.type == dmTablePlane) blendMode = dmPlane;
  if (frame.type == dmTablePlaneAlpha) blendMode = dmPlaneAlpha;
  if (spareCache != nullptr && spareCache->width >= n && spareCache->type == blendMode) {
    cachedImage = spareCache;
    spareCache = nullptr;
    return;
  }
  delete spareCache;
  spareCache = nullptr;
  // Every cache gets a plane, so that a frame with one keeps it.
  GMemBlock* plane = GMemBlock::Create(GImage::PlaneBlockSize(n, n), nullptr);
  if (plane == nullptr) return;
  std::memset(plane->GetData(), 255, GImage::PlaneBlockSize(n, n));
  cachedImage = GImage::Create(static_cast<int16_t>(n), static_cast<int16_t>(n), 0,
                               static_cast<uint8_t>(blendMode), nullptr, plane);
  if (cachedImage == nullptr) plane->Destroy();
  usedWidth = usedHeight = 0;
}

void GRotoSprite::Place() {
  const int w = transform.GetWidth(), h = transform.GetHeight();
  int left, top;
  switch (alignment) {
    case alLeftTop:
      left = x.ToInt(), top = y.ToInt();
      break;
    case alCentre:
      left = x.ToInt() - w / 2, top = y.ToInt() - h / 2;
      break;
    case alRightTop:
      left = x.ToInt() - w, top = y.ToInt();
      break;
    default:
      return;
  }
  screenRect.Set(left, top, std::max(left, left + w - 2), std::max(top, top + h - 2));
}

void GRotoSprite::Draw(GImage* target, const GRect* clip) {
  GRect visibleArea;
  if (target == nullptr || !mapped || !walk::VisibleArea(*target, clip, screenRect, visibleArea)) return;
  if (cacheEnabled && cachedImage != nullptr) {
    DrawCache(target, visibleArea);
    return;
  }
  const GImage* image = FrameImage();
  if (image == nullptr) return;
  if (angle == 0.0f && scale == 1.0f && scaleX == 1.0f && scaleY == 1.0f) {
    walk::BlitUntransformed(target, image, screenRect.left, screenRect.top, mirror, subPixel != 0,
                            x.Fraction(), y.Fraction(), alpha, visibleArea);
  } else if (additive) {
    DrawDirectAdditive(target, image, visibleArea);
  } else {
    DrawDirect(target, image, visibleArea);
  }
}

void GRotoSprite::DrawCache(GImage* target, const GRect& v) {
  const GImage* cache = Cache();
  const auto left = static_cast<int16_t>(screenRect.left), top = static_cast<int16_t>(screenRect.top);
  const auto fx = static_cast<int16_t>(x.Fraction()), fy = static_cast<int16_t>(y.Fraction());
  if (subPixel && (fx != 0 || fy != 0)) {
    if (!IsPlaneMode(blendMode)) return;
    if (alpha == 255) {
      BlitPlaneSubPixel(target, cache, left, top, fx, fy, &v);
    } else {
      BlitPlaneAlphaSubPixel(target, cache, left, top, fx, fy, alpha, &v);
    }
    return;
  }
  if (additive) {
    if (IsPlaneMode(blendMode)) AdditiveBlit(target, cache, left, top, alpha, &v);
    return;
  }
  switch (blendMode) {
    case dmOpaque:
      BlitOpaque(target, cache, left, top, &v);
      break;
    case dmColourKey:
      BlitColourKey(target, cache, left, top, &v);
      break;
    case dmPlane:
    case dmPlaneAlpha:
      if (alpha == 255) {
        BlitPlane(target, cache, left, top, &v);
      } else {
        BlitPlaneAlpha(target, cache, left, top, alpha, &v);
      }
      break;
    case dmTablePlaneAlpha:
    case dmTablePlane:
      if (alpha == 255) {
        BlitTablePlane(target, cache, left, top, colourTable, &v);
      } else {
        BlitTablePlaneAlpha(target, cache, left, top, colourTable, alpha, &v);
      }
      break;
    case dmLighten:
      BlitLighten(target, cache, left, top, &v);
      break;
    case dmDarken:
      BlitDarken(target, cache, left, top, &v);
      break;
    default:
      break;
  }
}

void GRotoSprite::DrawDirect(GImage* target, const GImage* image, const GRect& clip) {
  RenderDirect(target, image, clip, false);
}

void GRotoSprite::DrawDirectAdditive(GImage* target, const GImage* image, const GRect& clip) {
  RenderDirect(target, image, clip, true);
}

// The pivot offsets move the point the frame turns about: the walk starts
// that far up and left and samples that far right and down.
void GRotoSprite::RenderDirect(GImage* target, const GImage* image, const GRect& clip, bool add) {
  walk::Steps steps =
      walk::Start(transform, transform.bounds.left - pivotOffsetX, transform.bounds.top - pivotOffsetY);
  steps.u += int64_t{pivotOffsetX} * 65536;
  steps.v += int64_t{pivotOffsetY} * 65536;
  walk::Render(target, image, steps, screenRect.left, screenRect.top, transform.GetWidth(),
               transform.GetHeight(), clip, alpha, add);
}
