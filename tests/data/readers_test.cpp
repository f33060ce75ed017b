// Every file of the built data set read back through the engine's own
// readers: each XML file through the dataset, each particle script through
// the particle library, the fonts through the font manager, the game
// configuration through the game core.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/data/GXmlDataset.h"
#include "game/config/GGameConfig.h"
#include "game/particles/GParticleEffect.h"
#include "game/particles/GParticleLibrary.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/font/GFallbackFaces.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test_msgbox.h"
#include "tests/data/DataTree.h"

namespace {

using data_test::FilesOf;
using data_test::GameDir;
using data_test::Interface;

std::string Path(const std::string& relative) { return (GameDir() / relative).string(); }

std::string Utf8(const GWideString& text) {
  const auto bytes = text.ToUtf8();
  return bytes ? bytes.get() : "";
}

// Every XML file, dialogs and particle scripts included, is scrambled and
// parses to a root element of the name its readers ask for.
TEST(DataReaders, EveryXmlFileParsesAfterUnscrambling) {
  const std::map<std::string, std::string> roots = {
      {"Dict.xml", "Dictionary"}, {"fonts.xml", "FontManager"}, {"skins.xml", "Skins"},
      {"levels.xml", "Levels"},   {"field1.xml", "Game"},       {"field1m.xml", "Game"},
      {"field2.xml", "Game"},     {"field3.xml", "Game"},       {"scheme.xml", "Scheme"}};
  const auto files = FilesOf("", {".xml", ".prt"});
  ASSERT_GE(files.size(), 6u + 1u + 3u * 26u) << "the game folder lacks the data set";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    GXmlDataset doc;
    ASSERT_EQ(doc.Load(Path(file).c_str(), 219), 1);
    const std::string name = std::filesystem::path(file).filename().string();
    std::string root = file.find("/Particles/scrpt/") != std::string::npos ? "ParticleFx" : "";
    if (roots.count(name) != 0) root = roots.at(name);
    if (root.empty() && file.rfind("800x600/Interface/Skin", 0) == 0 &&
        file.find('/', 23) == std::string::npos)
      root = "Dialog";
    if (root.empty()) continue;  // graphics and animation files: the pictures' own tests read them
    EXPECT_NE(doc.Child(root.c_str()), nullptr) << "no " << root << " element";
  }
}

// The store of interface skin `skin` as the game loads it, or, while the
// skin's pictures are not built, a store holding a stand-in image for each
// name the scripts draw.
std::unique_ptr<GBitmapStore> ParticleStore(int skin, const std::vector<std::string>& scripts) {
  const std::string particles = Path(Interface(skin) + "/PARTICLES/bmst.bin");
  if (std::filesystem::exists(particles)) {
    std::unique_ptr<GBitmapStore> store(
        GBitmapStore::Create(Path("800x600/Interface/common_skin").c_str(), 5000, 3600));
    store->ReloadRange(Path(Interface(skin) + "/PARTICLES").c_str(), 3000, -1);
    return store;
  }
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(200));
  std::set<std::string> names;
  for (const std::string& script : scripts) {
    GXmlDataset doc;
    doc.Load(Path(script).c_str(), 219);
    GXmlDataset* fx = doc.Child("ParticleFx");
    GXmlDataset* animation = fx != nullptr ? fx->Child("AnimationStrtg") : nullptr;
    if (animation != nullptr) names.insert(Utf8(animation->GetAttributeString("LabelRes", "")));
  }
  for (const std::string& name : names) {
    const int slot = store->PutImage(8, 8, 0, 2, nullptr, nullptr, -1);
    store->GetSlots()->GetImage(slot)->SetName(name.c_str());
  }
  return store;
}

// Each script builds the effect its number promises: a life for every
// particle, both jet shapes, a movement and an image to draw, without an
// alert.
TEST(DataReaders, EveryParticleScriptLoadsThroughTheLibrary) {
  for (int skin = 1; skin <= 3; ++skin) {
    SCOPED_TRACE(skin);
    const auto scripts = FilesOf(Interface(skin) + "/Particles/scrpt", {".prt"});
    ASSERT_GE(scripts.size(), 25u);
    std::unique_ptr<GBitmapStore> store = ParticleStore(skin, scripts);
    GParticleLibrary library;
    library.Bind(store.get(), GWideString((Path(Interface(skin)) + "/").c_str()));
    for (const std::string& script : scripts) {
      SCOPED_TRACE(script);
      const std::string name = std::filesystem::path(script).stem().string();  // ptclfx_<n>
      const int number = std::stoi(name.substr(name.find('_') + 1));
      w32test::ResetMessageBoxes();
      GParticleEffect* effect = library.GetEffect(number);
      EXPECT_TRUE(w32test::MessageBoxes().empty()) << w32test::MessageBoxes().front().text;
      ASSERT_NE(effect, nullptr);
      EXPECT_NE(effect->ageCurve, nullptr);
      EXPECT_NE(effect->beginShape, nullptr);
      EXPECT_NE(effect->endShape, nullptr);
      EXPECT_NE(effect->mainMovement, nullptr);
      EXPECT_NE(effect->clip, nullptr);
      EXPECT_GT(effect->ageCurve->Value(0, 1), 0) << "the first particle of a burst would die at once";
    }
  }
}

// The fonts the dialogs name, read by the font manager from the packed
// strips: all there, the Latin-1 letters in the text fonts, and the gauge
// font's 'a' a filled cell with more ink than its empty '0'.
TEST(DataReaders, FontsLoadThroughTheFontManager) {
  const std::string common = Path("800x600/Interface/common_skin");
  std::unique_ptr<GBitmapStore> store(GBitmapStore::Create(common.c_str(), 5000, 3600));
  ASSERT_NE(store, nullptr);
  std::unique_ptr<GBmpFontManager> manager(GBmpFontManager::Create(store.get()));
  w32test::ResetMessageBoxes();
  ASSERT_EQ(manager->Load(GWideString("fonts.xml"), GWideString((common + "/").c_str())), 1);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
  for (const char* name : {"FntCaption", "FntButton", "FntText", "FntSmall", "FntScore", "FntGauge"}) {
    SCOPED_TRACE(name);
    GBmpFont* font = manager->FindFont(GWideString(name));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->GetName() == GWideString(name)) << "an unknown name gives the current font";
    EXPECT_EQ(font->GetStripType(), 12) << "a font that cannot take the text colour";
    if (std::string(name) == "FntGauge") continue;
    EXPECT_EQ(font->GetGlyphCount(), 94 + 94);
    EXPECT_NE(font->GetGlyphImage(u'\u00e9'), font->GetGlyphImage(u'?'));
    // The euro sign, which the strips lack, comes from an installed face;
    // a character no face has shows '?'.
    if (GFallbackFaces::Instance().FaceFor(U'\u20ac') != nullptr) {
      EXPECT_NE(font->GetGlyphImage(u'\u20ac'), font->GetGlyphImage(u'?')) << "the euro sign is drawn";
    }
    EXPECT_EQ(font->GetGlyphImage(u'\ufdd0'), font->GetGlyphImage(u'?')) << "unknown characters show '?'";
  }
  GBmpFont* gauge = manager->FindFont(GWideString("FntGauge"));
  ASSERT_NE(gauge, nullptr);
  const auto ink = [&](char16_t code) {
    const GImage* glyph = store->GetImage(gauge->GetGlyphImage(code));
    int opaque = 0;
    for (int i = 0; glyph != nullptr && i < glyph->width * glyph->height; ++i)
      opaque += glyph->GetPlane()[i] < 128;
    return opaque;
  };
  EXPECT_GT(ink(u'0'), 10);
  EXPECT_GT(ink(u'a'), 2 * ink(u'0'));
}

// The game core reads the configuration as written: three skins, the
// fields' geometry, at least 50 solo levels that never get easier, and the
// seeds of duels.
TEST(DataReaders, GameConfigurationThroughTheGameCore) {
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  config.LoadSkins(Path("800x600/Game/skins.xml").c_str());
  config.LoadLevels(Path("800x600/Game/levels.xml").c_str());
  ASSERT_EQ(config.skinPaths.Count(), 3);
  for (int s = 0; s < 3; ++s)
    EXPECT_TRUE(**config.skinPaths.At(s) ==
                GWideString(("800x600/Game/Skin" + std::to_string(s + 1)).c_str()));
  EXPECT_GE(config.randomSeeds.Count(), 10);
  ASSERT_GE(config.soloLevels.Count(), 50);
  ASSERT_GE(config.multiplayerLevels.Count(), 1);
  // Difficulty of a band of ten: colours dealt, full rows at the start, and
  // the shots between new lines (fewer is harder).
  struct Band {
    double colours = 0, lines = 0, shots = 0;
  };
  std::vector<Band> bands(config.soloLevels.Count() / 10);
  for (int i = 0; i < static_cast<int>(bands.size()) * 10; ++i) {
    const GLevelInfo& level = **config.soloLevels.At(i);
    std::set<int> distinct(level.colors.Data(), level.colors.Data() + level.colors.Count());
    bands[i / 10].colours += level.colors.Count() / 10.0;
    bands[i / 10].lines += level.lines / 10.0;
    bands[i / 10].shots += (level.addCoef + static_cast<int>(distinct.size()) - level.colors.Count()) / 10.0;
  }
  for (size_t b = 1; b < bands.size(); ++b) {
    SCOPED_TRACE(b);
    EXPECT_GE(bands[b].colours, bands[b - 1].colours);
    EXPECT_GE(bands[b].lines, bands[b - 1].lines);
    EXPECT_LE(bands[b].shots, bands[b - 1].shots);
    EXPECT_TRUE(bands[b].colours > bands[b - 1].colours || bands[b].lines > bands[b - 1].lines ||
                bands[b].shots < bands[b - 1].shots)
        << "band " << b + 1 << " is no harder than band " << b;
  }
  const struct {
    const char* file;
    int cellRadius, scale, rows;
  } fields[] = {{"field1.xml", 20, 1, 12},
                {"field1m.xml", 20, 1, 12},
                {"field2.xml", 10, 2, 12},
                {"field3.xml", 10, 2, 14}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.file);
    config.LoadConstants(Path(std::string("800x600/Game/") + f.file).c_str());
    EXPECT_EQ(config.Constants().cellRadius, f.cellRadius);
    EXPECT_EQ(config.Constants().scale.ToInt(), f.scale);
    EXPECT_EQ(config.GetWidth(), 10);
    EXPECT_EQ(config.GetHeight(), f.rows);
  }
  // A duel level lays out every cell of the duel fields.
  for (int i = 0; i < config.multiplayerLevels.Count(); ++i) {
    EXPECT_EQ(config.GetMultiplayerLevel(i)->layout.Count(), 10 * 12);
  }
}

}  // namespace
