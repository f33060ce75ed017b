/*
 * Feeds GGameConfig small XML files and checks what it derives from them: field constants, level
 * lists, seeds, skin paths, and the bitmaps and animations of a skin. Files go out through a
 * TempFolder and are loaded by bare name, so the folder has to exist before the load. Constants
 * are built in layers: SetDefaultConstants fills them, then LoadConstants overwrites what a file
 * validly names. Graphics need more preparation, so SkinRig first fills a bitmap store with named
 * images and hands it to the config, after which SelectGraphics can resolve labels to store
 * indexes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "tests/TempFolder.h"
#include "base/data/GXmlDataset.h"
#include "base/data/Scrambling.h"
#include "game/config/GGameConfig.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"

namespace {

// Writes an XML file as the game stores it: scrambled with start value 219.
void WriteScrambled(const quorvel_test::TempFolder& folder, const std::string& name, std::string text) {
  // The bytes are changed in place, in the by-value copy, so the caller's string stays plain.
  // Using the unscrambling routine to scramble relies on the transform undoing itself when run
  // twice with the same start value.
  UnscrambleBytes(text.data(), nullptr, text.size(), 219);
  folder.Write(name, text);
}

// The attributes are pasted in unescaped, so callers pass complete name="value" pairs.
std::string FieldFile(const std::string& attributes) {
  return "<Game><Constants><Constant " + attributes + "/></Constants></Game>";
}

TEST(GameConfig, DefaultsAndTheirDerivedValues) {
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  const GFieldConstants& c = config.Constants();
  // Raw values carry 8 fraction bits, so this is 220.5, half of the 441 pixel width. That width is
  // (2 * 10 + 1) * 21: ten cells of two radii each, plus one radius.
  EXPECT_EQ(c.gunX.raw, 220 * 256 + 128);  // the exact middle before any file
  EXPECT_EQ(c.gunY, GFixed::FromInt(500));
  EXPECT_EQ(c.fieldPixelWidth, GFixed::FromInt(441));
  EXPECT_EQ(c.minContact.raw, 3041);
  EXPECT_EQ(c.contactStep.raw, -882);
  EXPECT_EQ(c.velStep.raw, 548);
  EXPECT_EQ(c.springFactor.raw, 2);
  EXPECT_EQ(c.kickSpeed.raw, 460);
  // Squared in fixed point with the fraction cut: 460 * 460 / 256 = 826.56, giving 826.
  EXPECT_EQ(c.kickSpeedSq.raw, 826);
  EXPECT_EQ(c.nearTargetSq, GFixed::FromInt(3969));
  EXPECT_EQ(c.pushRadiusSq, GFixed::FromInt(7056));
  EXPECT_EQ(c.damping.raw, 192);
}

TEST(GameConfig, FieldFileConstants) {
  struct Case {
    const char* attributes;
    int width, height, cellRadius, fieldPixelWidth, gunX, gunY, scale;
  };
  // Columns after the attributes are the expected whole values. FieldX and FieldY shift the gun:
  // 100 + 220 = 320 and 40 + 450 = 490. A width of 8 with radius 10 gives (2 * 8 + 1) * 10 = 170
  // pixels and a gun at 85; Scale leaves both alone. A field of 48 by 48 is accepted, 49 is
  // refused.
  const Case cases[] = {
      {"", 10, 10, 21, 441, 220, 500, 1},
      {"FieldX=\"100\" FieldY=\"40\" GunY=\"450\"", 10, 10, 21, 441, 320, 490, 1},
      {"FieldWidth=\"8\" FieldHeight=\"12\" CellRadius=\"10\" Scale=\"2\"", 8, 12, 10, 170, 85, 500, 2},
      // Values the field cannot work with keep their defaults.
      {"FieldWidth=\"0\" FieldHeight=\"1\" CellRadius=\"0\" Scale=\"0\"", 10, 10, 21, 441, 220, 500, 1},
      {"FieldWidth=\"49\" FieldHeight=\"49\" CellRadius=\"-5\" Scale=\"-1\"", 10, 10, 21, 441, 220, 500, 1},
      {"FieldWidth=\"65546\" CellRadius=\"65557\"", 10, 10, 21, 441, 220, 500, 1},
      {"FieldWidth=\"48\" FieldHeight=\"48\" CellRadius=\"1\"", 48, 48, 1, 97, 48, 500, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // Folder and config are new for each row, because a load keeps whatever its file does not set
    // and values would otherwise carry over between rows.
    quorvel_test::TempFolder folder;
    WriteScrambled(folder, "field.xml", FieldFile(c.attributes));
    GGameConfig config;
    config.SetDefaultConstants(nullptr);
    config.LoadConstants("field.xml");
    const GFieldConstants& k = config.Constants();
    EXPECT_EQ(k.fieldWidth, c.width);
    EXPECT_EQ(k.fieldHeight, c.height);
    EXPECT_EQ(k.cellRadius, c.cellRadius);
    EXPECT_EQ(k.fieldPixelWidth, GFixed::FromInt(c.fieldPixelWidth));
    // Loading a file drops the half pixel: 441 / 2 becomes 220, not the 220.5 of the bare
    // defaults.
    EXPECT_EQ(k.gunX, GFixed::FromInt(c.gunX));
    EXPECT_EQ(k.gunY, GFixed::FromInt(c.gunY));
    EXPECT_EQ(k.scale, GFixed::FromInt(c.scale));
  }
}

TEST(GameConfig, BallRadiusAndSpeedsBelowOneAreRefused) {
  quorvel_test::TempFolder folder;
  WriteScrambled(folder, "field.xml", FieldFile("BallRadius=\"0\" VelMin=\"0\""));
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  config.LoadConstants("field.xml");
  // Zero is refused for both attributes, so the defaults of 18 and 15 survive the load.
  EXPECT_EQ(config.Constants().ballRadius, GFixed::FromInt(18));
  EXPECT_EQ(config.Constants().velMin, GFixed::FromInt(15));
}

TEST(GameConfig, MissingFilesAndElementsChangeNothing) {
  quorvel_test::TempFolder folder;
  WriteScrambled(folder, "nogame.xml", "<Other><Constants><Constant FieldWidth=\"5\"/></Constants></Other>");
  WriteScrambled(folder, "nolevels.xml", "<Level Lines=\"3\"/>");
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  config.LoadConstants("absent.xml");
  config.LoadConstants("nogame.xml");
  config.LoadLevels("nolevels.xml");
  config.LoadSkins("absent.xml");
  EXPECT_EQ(config.GetWidth(), 10);
  // Still 220.5: a file that is absent or has the wrong root does not even trigger the
  // recalculation, which would have cut this to 220.
  EXPECT_EQ(config.Constants().gunX.raw, 220 * 256 + 128);
  // An empty list gives null; the clamping to the last level applies once there is one.
  EXPECT_EQ(config.GetSoloLevel(0), nullptr);
  EXPECT_EQ(config.skinPaths.Count(), 0);
}

// The number lists vary on purpose: with and without brackets, split by commas, spaces or a line
// break.
const char kLevels[] =
    "<Levels>"
    "<Seeds RandomSeeds=\"11, 22,33\"/>"
    "<Singleplayer>"
    "<Level Lines=\"3\" Colors=\"[0, 1, 2]\"/>"
    "<Level Lines=\"4\" AddCoef=\"7\" Colors=\"3 3 1\"/>"
    "<Note/>"
    "<Level Lines=\"9\"/>"
    "</Singleplayer>"
    "<Multiplayer><Level Colors=\"0,5\" Layout=\"[1,0,\n1]\" Lines=\"4\" AddCoef=\"4\"/></Multiplayer>"
    "</Levels>";

TEST(GameConfig, LevelLists) {
  quorvel_test::TempFolder folder;
  WriteScrambled(folder, "levels.xml", kLevels);
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  config.LoadLevels("levels.xml");
  // GetRandomSeed gives 0 outside the list, whereas GetDuelSeed wraps upwards: index 7 with three
  // seeds is 7 % 3 = 1, hence 22. A negative index gives 0 in both.
  EXPECT_EQ(config.GetRandomSeed(0), 11);
  EXPECT_EQ(config.GetRandomSeed(2), 33);
  EXPECT_EQ(config.GetRandomSeed(3), 0);
  EXPECT_EQ(config.GetRandomSeed(-1), 0);
  // A duel's level index is drawn below 10 whatever the list holds.
  for (const auto& [index, seed] : {std::pair{0, 11}, {2, 33}, {3, 11}, {7, 22}, {9, 11}, {-1, 0}})
    EXPECT_EQ(config.GetDuelSeed(index), seed) << "index " << index;
  ASSERT_EQ(config.soloLevels.Count(), 2);  // the list ends at the first other element
  const GLevelInfo* first = config.GetSoloLevel(0);
  EXPECT_EQ(first->lines, 3);
  // The first level has no AddCoef, so 5 is the default.
  EXPECT_EQ(first->addCoef, 5);
  EXPECT_EQ(first->colors.Count(), 3);
  const GLevelInfo* second = config.GetSoloLevel(1);
  EXPECT_EQ(second->addCoef, 7);
  EXPECT_EQ(second->colors.Count(), 3);  // repeats count
  // An index past the end gives the last level.
  EXPECT_EQ(config.GetSoloLevel(5), second);
  const GLevelInfo* duel = config.GetMultiplayerLevel(0);
  ASSERT_NE(duel, nullptr);
  // The element says 4 for both Lines and AddCoef, yet a multiplayer level reads 0 for each.
  EXPECT_EQ(duel->lines, 0);
  EXPECT_EQ(duel->addCoef, 0);
  EXPECT_EQ(duel->layout.Count(), 3);
  EXPECT_EQ(*duel->colors.At(1), 5);

  // Loading again appends to the level lists and replaces the seeds.
  WriteScrambled(folder, "more.xml",
                 "<Levels><Seeds RandomSeeds=\"5\"/><Singleplayer><Level/></Singleplayer></Levels>");
  config.LoadLevels("more.xml");
  EXPECT_EQ(config.soloLevels.Count(), 3);
  EXPECT_EQ(config.randomSeeds.Count(), 1);
}

TEST(GameConfig, SkinFolders) {
  quorvel_test::TempFolder folder;
  WriteScrambled(folder, "skins.xml",
                 "<Skins><Skin Path=\"800x600/Game/Skin1\"/><Skin/><BGShadowColor Skin1=\"303040\"/>"
                 "<Skin Path=\"late\"/></Skins>");
  GGameConfig config;
  config.LoadSkins("skins.xml");
  // A Skin without a Path still takes a slot, which keeps later indexes in step with the file. The
  // list stops at BGShadowColor, so "late" is not read.
  ASSERT_EQ(config.skinPaths.Count(), 2);
  EXPECT_TRUE(**config.skinPaths.At(0) == "800x600/Game/Skin1");
  EXPECT_TRUE((*config.skinPaths.At(1))->IsEmpty());
}

}  // namespace

namespace {

// A skin folder with a graphics file, its animations and a store that holds
// the images it names.
struct SkinRig {
  SkinRig() {
    store.reset(GBitmapStore::CreateEmpty(16));
    for (const char* name : {"BUBBLE_0", "MINE_1", "SHADOW", "SHADE_2"}) {
      // PutImage numbers its slots after the fixed images, while GetImage counts from the start of
      // the store, hence the added fixed count.
      const int slot = store->PutImage(2, 2, 0, 2, nullptr, nullptr, -1);
      store->GetImage(store->GetFixedCount() + slot)->SetName(name);
    }
    config.SetDefaultConstants(store.get());
    config.skinPaths.Append(new GWideString("skin"));
    config.skinPaths.Append(new GWideString("skin2"));
    for (const char* animation : {"skin/bubble0.xml", "skin/mine.xml", "skin/shadow.xml", "skin2/shadow.xml"})
      WriteScrambled(folder, animation, "<Frames Speed=\"100\"/>");
  }
  int Index(const char* name) const { return store->FindByName(name, 0, -1); }
  quorvel_test::TempFolder folder;
  // Declared before config, so it is destroyed after the config that looks images up in it.
  std::unique_ptr<GBitmapStore> store;
  GGameConfig config;
};

TEST(GameConfig, BubbleGraphicsNameImagesAndAnimations) {
  SkinRig rig;
  WriteScrambled(rig.folder, "skin/graphics2_3.xml",
                 "<Graphics ParticlesOffset=\"20\"><Bubble/><Bubble BaseFrameLabel=\"MINE_1\" "
                 "AnimatorName=\"mine.xml\"/>"
                 "<Shadow BaseFrameLabel2=\"SHADE_2\"/></Graphics>");
  rig.config.SelectGraphics(0, 2, 2, 0);
  EXPECT_EQ(rig.config.GetParticlesOffset(), 20);
  // A Bubble without a label falls back to the image named after its position, here BUBBLE_0.
  EXPECT_EQ(rig.config.GetBubbleBitmap(0), rig.Index("BUBBLE_0"));
  EXPECT_EQ(rig.config.GetBubbleBitmap(1), rig.Index("MINE_1"));
  EXPECT_EQ(rig.config.GetBubbleBitmap(2), -1);
  EXPECT_EQ(rig.config.GetBubbleBitmap(6), -1);
  EXPECT_EQ(rig.config.GetShadowFrame(), rig.Index("SHADOW"));  // skin 1 reads BaseFrameLabel1
  ASSERT_NE(rig.config.GetBubbleAnimation(1), nullptr);
  EXPECT_NE(rig.config.GetBubbleAnimation(1)->Child("Frames"), nullptr);
  EXPECT_EQ(rig.config.GetBubbleAnimation(2), nullptr);
  EXPECT_EQ(rig.config.GetBubbleAnimation(-1), nullptr);
  // The Shadow element names no animation, so shadow.xml in the skin's folder is the default.
  ASSERT_NE(rig.config.GetShadowAnimation(), nullptr);

  // The second skin's shadow label; a skin index outside the list means skin 0.
  WriteScrambled(rig.folder, "skin2/graphics2_3.xml",
                 "<Graphics><Shadow BaseFrameLabel2=\"SHADE_2\"/></Graphics>");
  rig.config.SelectGraphics(1, 2, 2, 0);
  EXPECT_EQ(rig.config.GetShadowFrame(), rig.Index("SHADE_2"));
  EXPECT_EQ(rig.config.GetBubbleBitmap(1), rig.Index("MINE_1"));  // bubbles not named keep theirs
  rig.config.SelectGraphics(7, 2, 2, 0);
  // Index 7 falls back to the first skin, unlike level indexes, which clamp to the last entry.
  EXPECT_EQ(rig.config.skinIndex, 0);
  // Unlike bubbles, the shadow does not keep the previous skin's image: SHADE_2 gives way to the
  // default SHADOW.
  EXPECT_EQ(rig.config.GetShadowFrame(), rig.Index("SHADOW"));
}

}  // namespace
