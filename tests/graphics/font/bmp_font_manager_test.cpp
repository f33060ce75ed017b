// The bitmap-font manager: fonts configurations read through the scrambled
// XML dataset, strips from resource files or from the store by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/data/Scrambling.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/font/GCharMap.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"
#include "tests/TempFolder.h"
#include "tests/graphics/FontStrips.h"

namespace {

// A 32-bit TGA of a 24-bit strip with a plane: rows bottom first, alpha =
// 255 - plane, as the resource loader reads it back.
std::string Tga32(const GImage& strip) {
  std::string out(18, '\0');
  out[2] = 2;
  // TGA sizes are 16-bit with the low byte first: a width of 300 would be stored as 44, then 1.
  out[12] = static_cast<char>(strip.width & 255);
  out[13] = static_cast<char>(strip.width >> 8);
  out[14] = static_cast<char>(strip.height & 255);
  out[15] = static_cast<char>(strip.height >> 8);
  out[16] = 32;
  for (int row = strip.height - 1; row >= 0; --row) {
    for (int x = 0; x < strip.width; ++x) {
      // One pixel index serves both blocks: the pixels take 3 bytes each, the plane a single byte.
      const size_t at = static_cast<size_t>(row) * strip.width + x;
      out.append(reinterpret_cast<const char*>(strip.GetPixels() + at * 3), 3);
      out += static_cast<char>(255 - strip.GetPlane()[at]);
    }
  }
  return out;
}

// A greyscale TGA: a plane alone, which no font can be cut from.
std::string GreyTga(int w, int h) {
  std::string out(18, '\0');
  out[2] = 3;
  // Only the low bytes of the size are written, so w and h must stay below 256.
  out[12] = static_cast<char>(w);
  out[14] = static_cast<char>(h);
  out[16] = 8;
  return out + std::string(static_cast<size_t>(w) * h, '\0');
}

// The scrambled form is made with the unscrambling copy itself, so the tests rely on one pass over
// plain text giving bytes that the loader turns back into that text.
std::string Scrambled(const std::string& text) {
  std::string out(text.size(), '\0');
  UnscrambleCopy(text.data(), &out[0], text.size(), 219);
  return out;
}

// Texts of the message boxes recorded since the last reset, in order. Tests compare the whole
// list, so an extra or repeated alert fails them too.
std::vector<std::string> Alerts() {
  std::vector<std::string> out;
  for (const auto& box : w32test::MessageBoxes()) out.push_back(box.text);
  return out;
}

// Counts the slots from 0 to count - 1 that hold an image. The count passed in must be the store's
// size, 64 in this fixture, or images in later slots are missed.
int UsedSlots(const GBitmapStore& store, int count) {
  int used = 0;
  for (int slot = 0; slot < count; ++slot) used += store.GetSlots()->GetImage(slot) != nullptr;
  return used;
}

// Strip files in "cfg/fonts": Data3.dat with 3 glyphs, Data4.dat with 2, and
// Data6.dat a plane alone; in the store, a type-12 strip named "Named" with
// 4 glyphs.
class FontManagerTest : public ::testing::Test {
 protected:
  FontManagerTest() {
    folder.Write("cfg/fonts/Data3.dat", Tga32(*fontstrip::MakeStrip(2, {4, 5, 6}, 9)));
    folder.Write("cfg/fonts/Data4.dat", Tga32(*fontstrip::MakeStrip(2, {7, 8}, 11)));
    folder.Write("cfg/fonts/Data6.dat", GreyTga(8, 6));
    fontstrip::ImagePtr named = fontstrip::MakeStrip(12, {2, 3, 4, 5}, 7);
    // The returned slot is the way to reach the stored image and name it. A Font element without a
    // FontIndex is matched to its strip by this name.
    const int slot = store->PutImage(named->width, named->height, 0, 12, named->GetPixelBlock(),
                                     named->GetPlaneBlock(), -1);
    store->GetSlots()->GetImage(slot)->SetName("Named");
    // Drops alerts left from before the test, so that Alerts() holds only what the test's own
    // loads raise.
    w32test::ResetMessageBoxes();
  }
  ~FontManagerTest() override { w32test::ResetMessageBoxes(); }

  // Writes the configuration scrambled and loads it.
  int LoadConfig(const std::string& body) {
    // Each call overwrites the same file, so a second call in one test acts as a reload of a
    // changed configuration by the same manager.
    folder.Write("cfg/fonts.xml", Scrambled("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body));
    return manager->Load(GWideString("fonts.xml"), GWideString("cfg/"));
  }

  // The order of these members matters: they are destroyed in reverse, so the manager goes first
  // and can still give its glyph slots back to a living store.
  quorvel_test::TempFolder folder;
  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(64)};
  std::unique_ptr<GBmpFontManager> manager{GBmpFontManager::Create(store.get())};
};

// One name lookup after a load. The font returned may bear another name than the one asked for,
// because unknown names fall back to the current font.
struct Found {
  const char* asked;
  const char* font;  // null: no font
  int glyphs;
};

// One configuration with what Load returns, what lookups then find and which alerts were raised.
struct ConfigCase {
  const char* what;
  const char* body;
  int result;
  std::vector<Found> lookups;
  std::vector<std::string> alerts;
  // Counts the Font elements read, whether or not a font came of them: the "Ghost" case expects 2
  // although only one strip exists.
  int entries;
};

TEST_F(FontManagerTest, GivesEachNamedFont) {
  // The cases run in order on one manager and one store, each load replacing the fonts of the one
  // before. Only the first may use "Named", since its strip leaves the store once cut. Without a
  // CurrentFontName the first font built serves unknown names, so "Ghost", which has no strip,
  // gives "Main".
  const ConfigCase cases[] = {
      {"strips from files and by name",
       R"(<FontManager CurrentDir="fonts" CurrentFontName="Side">
            <Font FontName="Main" FontIndex="3"><CodePage Symbols="abc"/></Font>
            <Font FontName="Named"/>
            <Font FontName="Side" FontIndex="4"/>
          </FontManager>)",
       1,
       {{"Main", "Main", 3}, {"Named", "Named", 4}, {"Side", "Side", 2}, {"other", "Side", 2}},
       {},
       3},
      {"first of two fonts of one name; no current name",
       R"(<FontManager CurrentDir="fonts">
            <Font FontName="Twin" FontIndex="4"/><Font FontName="Twin" FontIndex="3"/>
          </FontManager>)",
       1,
       {{"Twin", "Twin", 2}, {"other", "Twin", 2}},
       {},
       2},
      {"current name that names no font",
       R"(<FontManager CurrentDir="fonts" CurrentFontName="Gone"><Font FontName="Main" FontIndex="3"/></FontManager>)",
       0,
       {{"Main", "Main", 3}, {"Gone", nullptr, 0}},
       {},
       1},
      {"strip found nowhere",
       R"(<FontManager CurrentDir="fonts">
            <Font FontName="Ghost" FontIndex="9"/><Font FontName="Main" FontIndex="3"/>
          </FontManager>)",
       1,
       {{"Ghost", "Main", 3}},
       {"Cannot find bitmap Ghost"},
       2},
      {"strip that cannot be cut",
       R"(<FontManager CurrentDir="fonts"><Font FontName="Grey" FontIndex="6"/></FontManager>)",
       1,
       {{"Grey", nullptr, 0}},
       {},
       1},
      {"no font built, no current name",
       R"(<FontManager CurrentDir="fonts"/>)",
       1,
       {{"x", nullptr, 0}},
       {},
       0},
      {"a font after another element is not read",
       R"(<FontManager CurrentDir="fonts"><Font FontName="Main" FontIndex="3"/><Note/><Font FontName="Side" FontIndex="4"/></FontManager>)",
       1,
       {{"Side", "Main", 3}},
       {},
       1},
      {"strips in the configuration's own folder",
       R"(<FontManager><Font FontName="Main" FontIndex="3"/></FontManager>)",
       1,
       {{"Main", nullptr, 0}},
       {"Cannot find bitmap Main"},
       1},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.what);
    w32test::ResetMessageBoxes();
    // The result does not tell whether fonts were built: a current name that matches none gives 0
    // though "Main" is loaded, while a configuration that builds no font at all gives 1.
    EXPECT_EQ(LoadConfig(c.body), c.result);
    EXPECT_EQ(Alerts(), c.alerts);
    EXPECT_EQ(manager->GetEntryCount(), c.entries);
    for (const Found& f : c.lookups) {
      SCOPED_TRACE(f.asked);
      GBmpFont* font = manager->FindFont(GWideString(f.asked));
      if (f.font == nullptr) {
        EXPECT_EQ(font, nullptr);
        continue;
      }
      // A fatal check, because the lines below dereference the font.
      ASSERT_NE(font, nullptr);
      EXPECT_TRUE(font->GetName() == GWideString(f.font));
      // The glyph count shows which strip was cut: 3 for Data3.dat, 2 for Data4.dat, 4 for
      // "Named". For "Twin" it is the only thing that tells the first font from the second.
      EXPECT_EQ(font->GetGlyphCount(), f.glyphs);
    }
  }
}

TEST_F(FontManagerTest, CodePageGivesTheFontsCharacters) {
  ASSERT_EQ(LoadConfig(R"(<FontManager CurrentDir="fonts">
      <Font FontName="Main" FontIndex="3"><CodePage Symbols="xyz" Indexes="2 0 1" BaseSymbol="z"/></Font>
      </FontManager>)"),
            1);
  GBmpFont* font = manager->FindFont(GWideString("Main"));
  ASSERT_NE(font, nullptr);
  int16_t w = 0, h = 0;
  // The strip's glyph widths in cutting order. Indexes "2 0 1" sends x to glyph 2, y to 0 and z to
  // 1, so the codes that match widths 4, 5 and 6 are y, z and x.
  const int widths[] = {4, 5, 6};
  const char16_t codes[] = {u'y', u'z', u'x'};
  for (int g = 0; g < 3; ++g) {
    font->GetImageSize(font->GetGlyphImage(codes[g]), &w, &h);
    EXPECT_EQ(w, widths[g]);
    // The strip is 9 rows high and its row 0 is not part of the glyphs.
    EXPECT_EQ(h, 8);
  }
  // The code page lacks "?", so it is drawn with the base symbol's glyph.
  EXPECT_EQ(font->GetGlyphImage(u'?'), font->GetGlyphImage(u'z'));
}

TEST_F(FontManagerTest, UnreadableConfigurationsKeepTheFontsHeld) {
  // A good load first, so that there is a font to lose when the loads below fail.
  ASSERT_EQ(
      LoadConfig(R"(<FontManager CurrentDir="fonts"><Font FontName="Main" FontIndex="3"/></FontManager>)"),
      1);
  struct Case {
    const char* what;
    const char* file;  // written scrambled into cfg/; null: none
    const char* alert;
  } cases[] = {{"no file", nullptr, "Failed to load fonts config"},
               {"not XML", "<FontManager", "Failed to load fonts config"},
               {"no FontManager", "<Fonts/>", "Failed to get \"FontManager\" Node in config"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w32test::ResetMessageBoxes();
    // Clears the file of the previous case, so the case without a file really finds none. Removing
    // a file that does not exist is no error here.
    std::filesystem::remove(folder.path() / "cfg" / "other.xml");
    if (c.file != nullptr) folder.Write("cfg/other.xml", Scrambled(c.file));
    EXPECT_EQ(manager->Load(GWideString("other.xml"), GWideString("cfg/")), 0);
    EXPECT_EQ(Alerts(), std::vector<std::string>{c.alert});
    ASSERT_NE(manager->FindFont(GWideString("Main")), nullptr);
    EXPECT_EQ(manager->FindFont(GWideString("Main"))->GetGlyphCount(), 3);
  }
}

TEST_F(FontManagerTest, ReloadingReplacesEveryFontAndFreesItsSlots) {
  // Taken while the strip "Named" still holds its slot. The first load drops that strip for good,
  // hence the "- 1" in each count below.
  const int before = UsedSlots(*store, 64);
  ASSERT_EQ(LoadConfig(R"(<FontManager CurrentDir="fonts">
      <Font FontName="Main" FontIndex="3"/><Font FontName="Named"/><Font FontName="Grey" FontIndex="6"/>
      </FontManager>)"),
            1);
  // The glyphs stay; every strip is given back once cut: the loaded one's
  // slot, the store's "Named", and the grey one that could not be cut.
  EXPECT_EQ(UsedSlots(*store, 64), before - 1 + 3 + 4);
  ASSERT_EQ(
      LoadConfig(
          R"(<FontManager CurrentDir="fonts" CurrentFontName="Side"><Font FontName="Side" FontIndex="4"/></FontManager>)"),
      1);
  EXPECT_EQ(manager->GetFontCount(), 1);
  EXPECT_EQ(manager->GetEntryCount(), 1);
  // IndexOfFont matches the name alone and gives -1, while FindFont falls back to the current
  // font, so asking for "Main" now gives "Side".
  EXPECT_EQ(manager->IndexOfFont(GWideString("Main")), -1);
  EXPECT_EQ(manager->FindFont(GWideString("Main")), manager->FindFont(GWideString("Side")));
  // Only the 2 glyphs of "Side" remain: the 3 of "Main" and the 4 of "Named" were freed by the
  // reload.
  EXPECT_EQ(UsedSlots(*store, 64), before - 1 + 2);
  manager.reset();
  // Deleting the manager frees the glyphs of the fonts it still holds.
  EXPECT_EQ(UsedSlots(*store, 64), before - 1);
  EXPECT_EQ(GBmpFontManager::Create(nullptr), nullptr);
}

// A store strip is dropped once cut; the same configuration read again
// gives its font the glyphs already cut, under the new code page, and reads
// the resource file strips again.
TEST_F(FontManagerTest, ReloadingKeepsTheGlyphsOfDroppedStrips) {
  // The slot is looked up now because the strip, and its name with it, is gone after the first
  // load.
  const int named = store->FindByName("Named", 0, -1);
  ASSERT_GE(named, 0);
  // The "%s" is a plain marker that withPage replaces with the symbols; no formatting function
  // reads it.
  const std::string config = R"(<FontManager CurrentDir="fonts">
      <Font FontName="Main" FontIndex="3"/><Font FontName="Named"><CodePage Symbols="%s"/></Font>
      </FontManager>)";
  auto withPage = [&](const char* symbols) {
    std::string body = config;
    body.replace(body.find("%s"), 2, symbols);
    return body;
  };
  ASSERT_EQ(LoadConfig(withPage("abcd")), 1);
  EXPECT_EQ(store->GetImage(named), nullptr);
  const int used = UsedSlots(*store, 64);
  GBmpFont* font = manager->FindFont(GWideString("Named"));
  ASSERT_NE(font, nullptr);
  // With the symbols "abcd", b is glyph 1 and d is glyph 3.
  const int16_t glyphB = font->GetGlyphImage(u'b');
  const int16_t glyphD = font->GetGlyphImage(u'd');
  // If both codes gave the default glyph, the comparisons after the reload would prove nothing.
  ASSERT_NE(glyphB, glyphD);

  ASSERT_EQ(LoadConfig(withPage("dcba")), 1);
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
  ASSERT_EQ(manager->GetFontCount(), 2);
  GBmpFont* again = manager->FindFont(GWideString("Named"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetGlyphCount(), 4);
  // Under "dcba", c stands at position 1 and a at position 3. Getting the same slots as b and d
  // before shows that the glyphs were kept and only the map changed.
  EXPECT_EQ(again->GetGlyphImage(u'c'), glyphB);
  EXPECT_EQ(again->GetGlyphImage(u'a'), glyphD);
  ASSERT_NE(manager->FindFont(GWideString("Main")), nullptr);
  EXPECT_EQ(manager->FindFont(GWideString("Main"))->GetGlyphCount(), 3);
  // The count is unchanged: the 4 kept glyphs were not copied, and the 3 old glyphs of "Main" were
  // freed when its strip was read and cut again.
  EXPECT_EQ(UsedSlots(*store, 64), used);
}

// Two entries cut from one store strip both get their fonts: the strip goes
// only after the last of them.
TEST_F(FontManagerTest, EntriesSharingAStripAreAllCut) {
  ASSERT_EQ(LoadConfig(R"(<FontManager CurrentDir="fonts">
      <Font FontName="Named"><CodePage Symbols="abcd"/></Font><Font FontName="Named"><CodePage Symbols="wxyz"/></Font>
      </FontManager>)"),
            1);
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
  ASSERT_EQ(manager->GetFontCount(), 2);
  // The fonts are taken by index, since a lookup by their common name would give the first one
  // both times.
  EXPECT_EQ(manager->GetFont(0)->GetGlyphCount(), 4);
  EXPECT_EQ(manager->GetFont(1)->GetGlyphCount(), 4);
  // Both codes stand at position 0 of their maps, so different slots mean that each font has its
  // own copy of the glyphs.
  EXPECT_NE(manager->GetFont(0)->GetGlyphImage(u'a'), manager->GetFont(1)->GetGlyphImage(u'w'));
}

}  // namespace
