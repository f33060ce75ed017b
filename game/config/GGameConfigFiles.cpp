// The readers of the field files, "levels.xml" and "skins.xml".

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "base/data/GXmlDataset.h"
#include "game/config/GGameConfig.h"
#include "graphics/store/GBitmapStore.h"

namespace {

constexpr uint8_t kScrambleKey = 219;
// Brackets count as separators too, so a list may be written in bracketed groups.
constexpr const char* kLevelListSeparators = " ,\t\n\r[]";

// A 16-bit value from a file: out-of-range values become 0, which every
// 16-bit constant refuses.
int16_t Short(int32_t value) {
  // A plain cast would wrap: 65546 would turn into 10 and pass as a valid field width. As 0 it
  // fails the range check in ApplyFileConstants, which then keeps the default.
  const bool fits =
      value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(fits ? value : 0);
}

// A 16-bit count kept at the nearest end of its range.
int16_t ClampedShort(int32_t value) {
  // Used for values that get no range check afterwards, so the nearest limit is kept instead of 0:
  // 40000 becomes 32767.
  return static_cast<int16_t>(
      std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The first global index of the bubble skins' images in the bitmap store.
constexpr int kSkinImagesFirst = 1000;
// Must match the six entries of bubbleBitmaps, bubbleAnimations and parsedBubbles.
constexpr int kColours = 6;

// The format must take exactly one int. Text beyond 63 characters is cut off.
std::string Formatted(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Replaces the animation data with the file of that name in the folder.
void LoadAnimation(GXmlDataset*& animation, const char* folder, const GWideString& name) {
  // The new data set stays in place whatever Load returns, so the pointer is not null afterwards.
  // Callers drop the parsed key frames first, since those belong to the data set deleted here.
  delete animation;
  animation = new GXmlDataset;
  animation->Load((std::string(folder) + "/" + name.Narrow()).c_str(), kScrambleKey);
}

// A null list means the group is absent from the file and nothing is read. The callback must leave
// the element in place, because the search for the next one starts from it.
template <typename F>
void ForEachLevel(GXmlDataset* list, F read) {
  if (list == nullptr) return;
  for (GXmlDataset* level = list->Child("Level"); level != nullptr; level = list->NextChild(level, "Level"))
    read(*level);
}

}  // namespace

// The document lives only until the parser returns, so the parsers must copy what they need and
// keep no pointer into it.
void GGameConfig::LoadConstants(const char* path) {
  GXmlDataset document;
  if (document.Load(path, kScrambleKey)) ParseConstants(&document);
}

void GGameConfig::LoadLevels(const char* path) {
  GXmlDataset document;
  if (document.Load(path, kScrambleKey)) ParseLevels(&document);
}

void GGameConfig::LoadSkins(const char* path) {
  GXmlDataset document;
  if (document.Load(path, kScrambleKey)) ParseSkins(&document);
}

// Only the first Constant element is used. If any element on the way to it is absent, the current
// constants stay untouched.
void GGameConfig::ParseConstants(GXmlDataset* document) {
  GXmlDataset* game = document->Child("Game");
  GXmlDataset* group = game != nullptr ? game->Child("Constants") : nullptr;
  GXmlDataset* constant = group != nullptr ? group->Child("Constant") : nullptr;
  if (constant == nullptr) return;
  // Starting from a copy gives the derived fields defined values too; ApplyFileConstants ignores
  // those and computes them anew.
  GFieldConstants file = constants;
  file.cellRadius = Short(constant->GetAttributeInt("CellRadius", 21));
  file.ballRadius = GFixed::FromInt(constant->GetAttributeInt("BallRadius", 18));
  file.velMin = GFixed::FromInt(constant->GetAttributeInt("VelMin", 15));
  file.velMax = GFixed::FromInt(constant->GetAttributeInt("VelMax", 30));
  file.fieldX = GFixed::FromInt(constant->GetAttributeInt("FieldX", 0));
  file.fieldY = GFixed::FromInt(constant->GetAttributeInt("FieldY", 0));
  file.fieldWidth = Short(constant->GetAttributeInt("FieldWidth", 10));
  file.fieldHeight = Short(constant->GetAttributeInt("FieldHeight", 10));
  file.fileGunY = constant->GetAttributeInt("GunY", 500);
  file.scale = GFixed::FromInt(constant->GetAttributeInt("Scale", 1));
  ApplyFileConstants(file);
}

void GGameConfig::ParseLevels(GXmlDataset* document) {
  GXmlDataset* root = document->Child("Levels");
  if (root == nullptr) return;
  // Without a Seeds element the earlier seeds stay in use.
  if (GXmlDataset* seeds = root->Child("Seeds")) {
    randomSeeds.Clear();
    seeds->GetAttributeIntList("RandomSeeds", randomSeeds, " ,\t\n");
  }
  // Solo levels leave the layout empty. The list owns each level once appended, and the destructor
  // deletes it. Loading a second file continues the numbering after the levels already there.
  ForEachLevel(root->Child("Singleplayer"), [this](GXmlDataset& element) {
    GLevelInfo* level = new GLevelInfo;
    level->lines = ClampedShort(element.GetAttributeInt("Lines", 0));
    level->addCoef = ClampedShort(element.GetAttributeInt("AddCoef", 5));
    element.GetAttributeIntList("Colors", level->colors, kLevelListSeparators);
    soloLevels.Append(level);
  });
  // Here lines and addCoef keep their initial 0, since only colours and layout are read.
  ForEachLevel(root->Child("Multiplayer"), [this](GXmlDataset& element) {
    GLevelInfo* level = new GLevelInfo;
    element.GetAttributeIntList("Colors", level->colors, kLevelListSeparators);
    element.GetAttributeIntList("Layout", level->layout, kLevelListSeparators);
    multiplayerLevels.Append(level);
  });
}

// A Skin element without a Path still takes a place in the list, so skin numbers follow the order
// of elements in the file.
void GGameConfig::ParseSkins(GXmlDataset* document) {
  GXmlDataset* root = document->Child("Skins");
  if (root == nullptr) return;
  for (GXmlDataset* skin = root->Child("Skin"); skin != nullptr; skin = root->NextChild(skin, "Skin"))
    skinPaths.Append(new GWideString(skin->GetAttributeString("Path", "")));
}

void GGameConfig::SelectGraphics(int16_t skin, int16_t set, int graphicsNumber, int reload) {
  // Skin 0 is also chosen when the list is empty, hence the separate count test before the list is
  // read below.
  if (skin < 0 || skin >= skinPaths.Count()) skin = 0;
  // Stored before the file is parsed, because ParseGraphics picks the shadow's label by skinIndex.
  skinIndex = skin;
  bubbleSet = set;
  const std::string folder = skinPaths.Count() > 0 ? (*skinPaths.At(skin))->Narrow() : "";
  // The reload comes before parsing, as ParseGraphics looks images up by name and keeps the
  // indexes it finds.
  if (reload != 0 && bitmapStore != nullptr) bitmapStore->ReloadRange(folder.c_str(), kSkinImagesFirst, -1);
  char name[64];
  // Sets count from 0 but file names from 1: graphics number 2 with set 0 reads "graphics2_1.xml".
  std::snprintf(name, sizeof name, "graphics%d_%d.xml", graphicsNumber, set + 1);
  GXmlDataset document;
  if (document.Load((folder + "/" + name).c_str(), kScrambleKey)) ParseGraphics(&document, folder.c_str());
}

// Bubbles missing from the file keep their earlier images and animations.
void GGameConfig::ParseGraphics(GXmlDataset* document, const char* folder) {
  GXmlDataset* root = document->Child("Graphics");
  if (root == nullptr) return;
  particlesOffset = ClampedShort(root->GetAttributeInt("ParticlesOffset", 0));
  const auto find = [this](const GWideString& label) {
    return static_cast<int16_t>(bitmapStore != nullptr ? bitmapStore->FindByName(label.Narrow(), 0, -1) : -1);
  };
  int i = 0;
  // The colour is the element's position in the file, not an attribute. Elements after the sixth
  // are ignored.
  for (GXmlDataset* bubble = root->Child("Bubble"); bubble != nullptr && i < kColours;
       bubble = root->NextChild(bubble, "Bubble"), ++i) {
    bubbleBitmaps[i] = find(bubble->GetAttributeString("BaseFrameLabel", Formatted("BUBBLE_%d", i).c_str()));
    Forget(parsedBubbles[i]);  // the new data set may take the old one's address
    LoadAnimation(bubbleAnimations[i], folder,
                  bubble->GetAttributeString("AnimatorName", Formatted("bubble%d.xml", i).c_str()));
  }
  // Without a Shadow element the earlier shadow image and animation remain.
  GXmlDataset* shadow = root->Child("Shadow");
  if (shadow == nullptr) return;
  // The attribute name depends on the skin: skin 0 reads "BaseFrameLabel1".
  shadowBitmap =
      find(shadow->GetAttributeString(Formatted("BaseFrameLabel%d", skinIndex + 1).c_str(), "SHADOW"));
  Forget(parsedShadow);
  LoadAnimation(shadowAnimation, folder, shadow->GetAttributeString("AnimatorName", "shadow.xml"));
}
