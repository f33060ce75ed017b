#pragma once
// Everything that fixes one field's geometry and rules: the constants of a
// field file and the values derived from them, the level lists, the seeds of
// duels, the skin folders and the bubble graphics of the current skin. The
// application holds three: the player's field, the opponent's field and the
// how-to-play field.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/math/GFixed.h"
#include "base/text/GWideString.h"

// One level of a level list. Colors are the colours dealt (repeats allowed:
// their count is the level's colour count); Layout has one entry per cell,
// row after row, below 1 for an empty cell.
struct GLevelInfo {
  GArray<int32_t> colors;
  GArray<int32_t> layout;
  int16_t lines = 0;
  int16_t addCoef = 0;
};

// The numeric constants. Lengths and speeds are 24.8 fixed point; the first
// group comes from the field file, the rest is derived after every load.
struct GFieldConstants {
  int16_t cellRadius;
  GFixed ballRadius;
  GFixed velMin;
  GFixed velMax;
  GFixed fieldX, fieldY;
  int16_t fieldWidth;   // W: cells per row
  int16_t fieldHeight;  // H: rows
  GFixed scale;         // factor between this field's pixels and shot-log coordinates
  int32_t fileGunY;     // the gun's height in the file, relative to fieldY

  GFixed ballDiameter;
  GFixed minContact;
  GFixed powerMin, powerMax;
  GFixed contactStep;
  GFixed velStep;
  GFixed powerUnit;
  GFixed fieldPixelWidth;
  GFixed cellWidth, cellHeight;
  GFixed nearTargetSq;  // whole pixels squared
  GFixed impulseSpeed;
  GFixed damping;
  GFixed springFactor;
  GFixed kickSpeed;
  GFixed kickSpeedSq;
  GFixed settleOffsetSq;  // compared with raw squared offsets
  GFixed settleSpeedSq;   // compared with raw squared speeds
  GFixed pushFactor;
  GFixed pushWindow;
  GFixed pushRadius;
  GFixed pushRadiusSq;
  GFixed gunX, gunY;
};

class GBitmapStore;
class GNamedKeyFrameAnimator;
class GXmlDataset;

class GGameConfig {
 public:
  static constexpr int kMaxCells = 48;  // per row and per column: the lattice's storage

  GGameConfig();
  ~GGameConfig();
  GGameConfig(const GGameConfig&) = delete;
  GGameConfig& operator=(const GGameConfig&) = delete;

  // The defaults of every constant, and the bitmap store bubble images are
  // looked up in.
  void SetDefaultConstants(GBitmapStore* store);
  // Sets the file constants and derives the others, as after reading a field
  // file. Values the game cannot work with are refused with a trace line and
  // keep their defaults: 1 <= W <= 48, 2 <= H <= 48, CellRadius and
  // BallRadius 1..255, VelMin and Scale at least 1.
  void ApplyFileConstants(const GFieldConstants& file);

  // The game's XML files, read with the scrambling start value 219 at the
  // base folder. A file that cannot be read, or lacks the elements a reader
  // needs, changes nothing; missing attributes take their defaults.
  void LoadConstants(const char* path);
  // Appends the levels to the two lists and replaces the seed list.
  void LoadLevels(const char* path);
  // Appends the skin folders.
  void LoadSkins(const char* path);
  // Takes the bubble graphics of a skin folder: with `reload`, the bitmap
  // store's images from 1000 on are reloaded from the folder; then
  // "graphics<number>_<bubble set + 1>.xml" there names each colour's image
  // and animation and the shadow's. A skin outside the list means skin 0.
  void SelectGraphics(int16_t skin, int16_t set, int graphicsNumber, int reload);
  // The same readers on a dataset already loaded (the file's root handle).
  void ParseConstants(GXmlDataset* document);
  void ParseLevels(GXmlDataset* document);
  void ParseSkins(GXmlDataset* document);
  void ParseGraphics(GXmlDataset* document, const char* folder);

  const GFieldConstants& Constants() const { return constants; }
  GFixed GetFieldX() const { return constants.fieldX; }
  GFixed GetFieldY() const { return constants.fieldY; }
  GFixed GetFieldPixelWidth() const { return constants.fieldPixelWidth; }
  GFixed GetScale() const { return constants.scale; }
  int16_t GetWidth() const { return constants.fieldWidth; }
  int16_t GetHeight() const { return constants.fieldHeight; }

  int32_t GetRandomSeed(int index) const;
  // The seed of a duel level drawn from a fixed range: the index wraps
  // around a shorter list (0 without any seed), so both players of a duel,
  // whose levels lists may differ in length, never read past theirs.
  int32_t GetDuelSeed(int index) const;
  const GLevelInfo* GetSoloLevel(int index) const { return LevelOf(soloLevels, index); }
  const GLevelInfo* GetMultiplayerLevel(int index) const { return LevelOf(multiplayerLevels, index); }

  // Bubble graphics: bitmap-store indexes of the bubble images (-1 for a
  // colour outside 0..5) and of the shadow, and the first particle effect of
  // the bubble bursts.
  int16_t GetBubbleBitmap(int colour) const;
  // The key-frame animation data of a colour's bubble (null outside 0..5 and
  // before graphics are loaded) and of the shadow.
  GXmlDataset* GetBubbleAnimation(int colour) const;
  GXmlDataset* GetShadowAnimation() const { return shadowAnimation; }
  // The same animations read into key frames, once for each data set and
  // kept, so that a new bubble copies them instead of reading its data
  // again; null where there is no data. Reloading the graphics reads anew.
  const GNamedKeyFrameAnimator* GetParsedBubbleAnimation(int colour) const;
  const GNamedKeyFrameAnimator* GetParsedShadowAnimation() const;
  int16_t GetShadowFrame() const { return shadowBitmap; }
  int16_t GetParticlesOffset() const { return particlesOffset; }

  GFieldConstants constants;
  GBitmapStore* bitmapStore = nullptr;
  GXmlDataset* bubbleAnimations[6] = {};   // owned
  GXmlDataset* shadowAnimation = nullptr;  // owned
  int16_t bubbleBitmaps[6] = {-1, -1, -1, -1, -1, -1};
  int16_t shadowBitmap = -1;
  int16_t particlesOffset = 0;
  GArray<int32_t> randomSeeds;
  GArray<GLevelInfo*> soloLevels;         // owned
  GArray<GLevelInfo*> multiplayerLevels;  // owned
  GArray<GWideString*> skinPaths;         // owned
  int16_t skinIndex = 0;
  int16_t bubbleSet = 0;

 private:
  static const GLevelInfo* LevelOf(const GArray<GLevelInfo*>& list, int index);
  void Derive();

 private:
  // An animation's key frames and the data set they were read from.
  struct ParsedAnimation {
    const GXmlDataset* source = nullptr;
    GNamedKeyFrameAnimator* animator = nullptr;  // owned
  };
  const GNamedKeyFrameAnimator* Parsed(ParsedAnimation& cache, GXmlDataset* source) const;
  static void Forget(ParsedAnimation& cache);

  mutable ParsedAnimation parsedBubbles[6];
  mutable ParsedAnimation parsedShadow;
};
