#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/shell/BoxPicture.h"

namespace {

constexpr int kPixels = 14;

// Whether fontconfig lists an installed face that has `letter`: asked
// directly, not through the code under test.
bool InstalledFaceHas(char32_t letter) {
  FcConfig* config = FcInitLoadConfigAndFonts();  // its own: the default one stays unmade
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, letter);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  const bool has = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return has;
}

// The pixels of `line` drawn alone in black on white.
host::BoxPixels Drawn(host::BoxText& text, const std::string& line) {
  host::BoxPixels pixels(text.Width(line) + 4, text.LineHeight());
  pixels.Fill(0, 0, pixels.width, pixels.height, 0xFFFFFF);
  text.Draw(pixels, 2, text.Ascent(), line, 0x000000);
  return pixels;
}

int Inked(const host::BoxPixels& pixels) {
  return static_cast<int>(
      std::count_if(pixels.rgb.begin(), pixels.rgb.end(), [](uint32_t c) { return c != 0xFFFFFF; }));
}

struct Letter {
  char32_t code;
  const char* utf8;
  const char* what;
};

// Checks that `letter` is found in a face that has it and drawn from it,
// not as the main face's hollow box (what a letter no face has shows).
void ExpectDrawnFromItsFace(const Letter& letter) {
  SCOPED_TRACE(letter.what);
  host::BoxFaces faces(kPixels);
  host::BoxText text(faces);
  ASSERT_TRUE(text.Ready()) << "an installed face has the letter, but no main face opened";
  FT_Face face = faces.FaceFor(letter.code);
  ASSERT_NE(face, nullptr) << "an installed face has it, and none was found";
  EXPECT_NE(FT_Get_Char_Index(face, letter.code), 0u);
  const host::BoxPixels hollow = Drawn(text, "\U0010FFFD");  // no face has a private letter of plane 16
  ASSERT_GT(Inked(hollow), 0) << "the main face's box is drawn for a letter no face has";
  const host::BoxPixels drawn = Drawn(text, letter.utf8);
  EXPECT_GT(Inked(drawn), 0);
  EXPECT_TRUE(drawn.rgb != hollow.rgb) << "drawn as the hollow box";
  EXPECT_EQ(static_cast<int>(text.ClusterWidth(letter.utf8)), text.Width(letter.utf8));
}

// The pictograph that SDL's box drew as two hollow boxes (X's core fonts
// have no letter above U+FFFF): DejaVu Sans has it.
TEST(BoxText, APictographIsDrawnFromAnInstalledFaceThatHasIt) {
  if (!InstalledFaceHas(U'\U0001F600'))
    GTEST_SKIP() << "no installed face has U+1F600 (fonts-dejavu-core has)";
  ExpectDrawnFromItsFace({U'\U0001F600', "😀", "U+1F600 grinning face"});
}

TEST(BoxText, OtherLettersAreDrawnFromTheFacesThatHaveThem) {
  const Letter letters[] = {{U'A', "A", "a letter of the main face"},
                            {U'中', "中", "a Chinese letter (the Droid fallback face)"},
                            {U'✌', "✌", "a dingbat"}};
  for (const Letter& letter : letters) {
    if (!InstalledFaceHas(letter.code)) {
      std::printf("no installed face has %s: not checked\n", letter.what);
      continue;
    }
    ExpectDrawnFromItsFace(letter);
  }
}

// The joiners and selectors are drawn as nothing: a sequence draws as its
// pictographs alone.
TEST(BoxText, JoinersAndSelectorsDrawNothing) {
  host::BoxFaces faces(kPixels);
  host::BoxText text(faces);
  if (!text.Ready()) GTEST_SKIP() << "no scalable face is installed";
  EXPECT_EQ(text.Width("\u200D\uFE0F"), 0);
  EXPECT_EQ(text.Width("✌\uFE0F"), text.Width("✌"));
  EXPECT_TRUE(Drawn(text, "😀\u200D😀").rgb == Drawn(text, "😀😀").rgb) << "the joiner drew something";
}

// The saver's box naming a folder of 60 pictographs.
std::string SaverText() {
  std::string folder;
  for (int i = 0; i < 60; ++i) folder += "😀";
  return "Cannot initialize the screen saver! Please reinstall. The game's data is in neither /home/ann/" +
         folder + "/ (app_path) nor /home/ann/bin/ (beside the program).";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

std::string WithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// The box fits the screen, as large as the game's smallest and smaller,
// with every letter of its text; on a screen too small for the text the
// lines that do not fit go and the last says so.
TEST(BoxPicture, FitsTheScreenWithItsText) {
  host::BoxFaces faces(kPixels);
  host::BoxText text(faces);
  if (!text.Ready()) GTEST_SKIP() << "no scalable face is installed";
  struct Screen {
    int width, height;
    bool whole;
  };
  for (const Screen screen : {Screen{1024, 768, true}, Screen{800, 600, true}, Screen{320, 240, false}}) {
    SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
    const host::BoxPicture box(text, SaverText(), host::biError, "OK", screen.width, screen.height);
    EXPECT_LE(box.Width(), screen.width);
    EXPECT_LE(box.Height(), screen.height);
    for (const std::string& line : box.Lines()) EXPECT_LE(text.Width(line), box.Width()) << line;
    if (screen.whole) {
      EXPECT_EQ(WithoutSpaces(Joined(box.Lines())), WithoutSpaces(SaverText()));
    } else {
      const std::string shown = Joined(box.Lines());
      ASSERT_GE(shown.size(), 3u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "…");
      EXPECT_EQ(WithoutSpaces(SaverText()).rfind(WithoutSpaces(shown.substr(0, shown.size() - 3)), 0), 0u);
    }
  }
}

// The icon asked for is drawn in its colour beside the text; without one
// the text starts where the icon would stand. The button answers where it
// is drawn, and looks otherwise under the pointer and held down.
TEST(BoxPicture, DrawsTheIconAndTheButtonAskedFor) {
  host::BoxFaces faces(kPixels);
  host::BoxText text(faces);
  if (!text.Ready()) GTEST_SKIP() << "no scalable face is installed";
  struct Icon {
    host::BoxIcon icon;
    uint32_t colour;  // at the icon's centre, beside its sign
  };
  const Icon icons[] = {
      {host::biError, 0xE01B24}, {host::biWarning, 0xF6C915}, {host::biInformation, 0x3584E4}};
  for (const Icon& icon : icons) {
    SCOPED_TRACE(icon.icon);
    const host::BoxPicture box(text, "x", icon.icon, "OK", 800, 600);
    const host::BoxPixels pixels = box.Draw({});
    EXPECT_EQ(pixels.rgb[static_cast<size_t>(20 + 27) * pixels.width + 20 + 16], icon.colour);
  }
  const host::BoxPicture plain(text, "x", host::biNone, "OK", 800, 600);
  const host::BoxPixels none = plain.Draw({});
  for (int y = 20; y < 52; ++y)
    for (int x = 20; x < 52; ++x)
      if (none.rgb[static_cast<size_t>(y) * none.width + x] != 0xFFFFFF) {
        // Only the text's letter, at the margin.
        EXPECT_LT(x, 20 + text.Width("x") + 2) << x << "," << y;
      }
  const host::BoxPicture box(text, "x", host::biInformation, "OK", 800, 600);
  int bx = -1, by = -1;
  for (int y = 0; y < box.Height() && bx < 0; ++y)
    for (int x = 0; x < box.Width() && bx < 0; ++x)
      if (box.OnButton(x, y)) bx = x, by = y;
  ASSERT_GE(bx, 0) << "no button";
  EXPECT_FALSE(box.OnButton(0, 0));
  EXPECT_GT(by, 52) << "the button stands below the icon and the text";
  const host::BoxPixels normal = box.Draw({}), hot = box.Draw({true, false}), down = box.Draw({true, true});
  EXPECT_TRUE(normal.rgb != hot.rgb) << "the button under the pointer looks as it does without";
  EXPECT_TRUE(hot.rgb != down.rgb) << "the button held down looks as it does under the pointer";
}

}  // namespace
