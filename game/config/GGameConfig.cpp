/*
 * Sets one field's constants, and answers index-based questions about seeds, levels and bubble
 * graphics. SetDefaultConstants and ApplyFileConstants fill the basic values, then call Derive for
 * the rest, then place the gun, which needs the derived field width. Key frames are built on the
 * first request for them and kept beside the data set they came from. Code that replaces a data
 * set must call Forget on its cache first.
 */
#include "game/config/GGameConfig.h"

#include "base/data/GXmlDataset.h"
#include "graphics/anim/GNamedKeyFrameAnimator.h"
#include "platform/log/DebugTrace.h"

namespace {

GFixed Int(int32_t value) { return GFixed::FromInt(value); }

// The constants of a field file that names none of them.
constexpr int16_t kDefaultCellRadius = 21;
constexpr int32_t kDefaultBallRadius = 18;
constexpr int32_t kDefaultVelMin = 15;
constexpr int32_t kDefaultVelMax = 30;
constexpr int16_t kDefaultWidth = 10;
constexpr int16_t kDefaultHeight = 10;
constexpr int32_t kDefaultGunY = 500;
// Far beyond any screen, and small enough that no derived square overflows.
constexpr int16_t kMaxRadius = 255;

// Keeps `value` when `ok`, else traces the refusal and keeps `fallback`.
template <typename T>
T Checked(bool ok, T value, T fallback, const char* name) {
  // The test is made for one value at a time, so a refused value does not discard the others of
  // the same file.
  if (ok) return value;
  DebugTrace("GGameConfig: %s out of range, default kept\n", name);
  return fallback;
}

}  // namespace

GGameConfig::GGameConfig() : constants{} {}

GGameConfig::~GGameConfig() {
  for (int i = 0; i < soloLevels.Count(); ++i) delete *soloLevels.At(i);
  for (int i = 0; i < multiplayerLevels.Count(); ++i) delete *multiplayerLevels.At(i);
  for (int i = 0; i < skinPaths.Count(); ++i) delete *skinPaths.At(i);
  for (GXmlDataset* animation : bubbleAnimations) delete animation;
  delete shadowAnimation;
  // Forget only drops the source pointer without following it, so the data sets may already be
  // gone here.
  for (ParsedAnimation& parsed : parsedBubbles) Forget(parsed);
  Forget(parsedShadow);
}

void GGameConfig::Forget(ParsedAnimation& cache) {
  delete cache.animator;
  cache = ParsedAnimation{};
}

// Reads the data set on the first call and again only when another address is passed. The cache
// keeps ownership: the returned pointer is valid until the next Forget. New content at the same
// address goes unnoticed here.
const GNamedKeyFrameAnimator* GGameConfig::Parsed(ParsedAnimation& cache, GXmlDataset* source) const {
  if (source == nullptr) return nullptr;
  if (cache.animator == nullptr || cache.source != source) {
    Forget(cache);
    cache.animator = new GNamedKeyFrameAnimator;
    cache.animator->LoadFromDataset(source);
    cache.source = source;
  }
  return cache.animator;
}

const GNamedKeyFrameAnimator* GGameConfig::GetParsedBubbleAnimation(int colour) const {
  return colour >= 0 && colour < 6 ? Parsed(parsedBubbles[colour], bubbleAnimations[colour]) : nullptr;
}

const GNamedKeyFrameAnimator* GGameConfig::GetParsedShadowAnimation() const {
  return Parsed(parsedShadow, shadowAnimation);
}

void GGameConfig::SetDefaultConstants(GBitmapStore* store) {
  bitmapStore = store;
  GFieldConstants& c = constants;
  c.cellRadius = kDefaultCellRadius;
  c.ballRadius = Int(kDefaultBallRadius);
  c.velMin = Int(kDefaultVelMin);
  c.velMax = Int(kDefaultVelMax);
  c.fieldX = c.fieldY = Int(0);
  c.fieldWidth = kDefaultWidth;
  c.fieldHeight = kDefaultHeight;
  c.scale = Int(1);
  c.fileGunY = kDefaultGunY;
  // Has to precede gunX, which uses fieldPixelWidth: 10 * 42 + 21 = 441, so the gun stands at
  // 220.5.
  Derive();
  // Before any field file is read the gun stands at the exact middle.
  c.gunX = c.fieldPixelWidth / Int(2);
  c.gunY = Int(kDefaultGunY);
}

// A refused value falls back to the built-in default, not to the value held before the call.
void GGameConfig::ApplyFileConstants(const GFieldConstants& file) {
  GFieldConstants& c = constants;
  c.cellRadius = Checked<int16_t>(file.cellRadius >= 1 && file.cellRadius <= kMaxRadius, file.cellRadius,
                                  kDefaultCellRadius, "CellRadius");
  c.ballRadius = Checked(file.ballRadius >= Int(1) && file.ballRadius <= Int(kMaxRadius), file.ballRadius,
                         Int(kDefaultBallRadius), "BallRadius");
  c.velMin = Checked(file.velMin >= Int(1), file.velMin, Int(kDefaultVelMin), "VelMin");
  c.velMax = file.velMax;
  c.fieldX = file.fieldX;
  c.fieldY = file.fieldY;
  c.fieldWidth = Checked<int16_t>(file.fieldWidth >= 1 && file.fieldWidth <= kMaxCells, file.fieldWidth,
                                  kDefaultWidth, "FieldWidth");
  c.fieldHeight = Checked<int16_t>(file.fieldHeight >= 2 && file.fieldHeight <= kMaxCells, file.fieldHeight,
                                   kDefaultHeight, "FieldHeight");
  c.scale = Checked(file.scale >= Int(1), file.scale, Int(1), "Scale");
  c.fileGunY = file.fileGunY;
  Derive();
  // Unlike the defaults, the gun is put on a whole pixel. It is placed after Derive because
  // fieldPixelWidth must already match the new width and radius.
  c.gunX = Int((c.fieldX + c.fieldPixelWidth / Int(2)).ToInt());
  c.gunY = Int((c.fieldY + Int(c.fileGunY)).ToInt());
}

// Every derived value, in the order of its formula, with the truncating
// fixed-point product and quotient.
void GGameConfig::Derive() {
  GFieldConstants& c = constants;
  const int32_t r = c.cellRadius;
  c.ballDiameter = Int(2) * c.ballRadius;
  // Multiplying first keeps precision: 36 * 33 / 100 gives about 11.88, while 33 / 100 alone would
  // already be cut to 84/256.
  c.minContact = c.ballDiameter * Int(33) / Int(100);
  c.powerMin = Int(1);
  c.powerMax = Int(8);
  // Negative, as minContact is the smaller: seven steps lead from ballDiameter at powerMin down to
  // about minContact at powerMax.
  c.contactStep = (c.minContact - c.ballDiameter) / (c.powerMax - c.powerMin);
  c.velStep = (c.velMax - c.velMin) / (c.powerMax - c.powerMin);
  c.powerUnit = Int(1);
  // The row is half a cell wider than its cells.
  c.fieldPixelWidth = Int(c.fieldWidth * 2 * r + r);
  c.cellWidth = c.cellHeight = Int(2 * r);
  c.nearTargetSq = Int(3 * r * 3 * r);
  c.impulseSpeed = Int(1) / Int(2);
  c.damping = Int(75) / Int(100);
  c.springFactor = Int(1) / Int(128);
  c.kickSpeed = c.ballRadius / Int(10);
  c.kickSpeedSq = c.kickSpeed * c.kickSpeed;
  c.settleOffsetSq = GFixed::FromRaw(1000);
  c.settleSpeedSq = GFixed::FromRaw(100);
  c.pushFactor = Int(1000);
  c.pushWindow = Int(2);
  // Needs cellWidth and pushWindow from above. Radius 21 gives 84 and a square of 7056; the
  // largest radius, 255, gives 1020 and 1040400, still within 24.8 range.
  c.pushRadius = c.cellWidth * c.pushWindow;
  c.pushRadiusSq = c.pushRadius * c.pushRadius;
}

int32_t GGameConfig::GetRandomSeed(int index) const {
  return index >= 0 && index < randomSeeds.Count() ? *randomSeeds.At(index) : 0;
}

// The count is tested before the remainder, which would otherwise divide by zero. With 3 seeds,
// index 7 gives seed 1.
int32_t GGameConfig::GetDuelSeed(int index) const {
  const int count = randomSeeds.Count();
  return count > 0 && index >= 0 ? *randomSeeds.At(index % count) : 0;
}

// An index outside the list, negative ones included, gives the last level: with 5 levels, index 9
// becomes 4. Null means an empty list.
const GLevelInfo* GGameConfig::LevelOf(const GArray<GLevelInfo*>& list, int index) {
  if (list.Count() == 0) return nullptr;
  if (index < 0 || index >= list.Count()) index = list.Count() - 1;
  return *list.At(index);
}

GXmlDataset* GGameConfig::GetBubbleAnimation(int colour) const {
  return colour >= 0 && colour < 6 ? bubbleAnimations[colour] : nullptr;
}

int16_t GGameConfig::GetBubbleBitmap(int colour) const {
  return colour >= 0 && colour < 6 ? bubbleBitmaps[colour] : -1;
}
