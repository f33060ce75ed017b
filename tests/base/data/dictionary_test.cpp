/*
 * Writes a scrambled XML dictionary to a temporary folder, loads it and checks the translations
 * GDictionary finds in it. The Dictionary element goes from the loaded dataset to SetDataset, and
 * only then are keys looked up. A key without a usable row comes back as itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/data/GDictionary.h"
#include "base/data/GXmlDataset.h"
#include "base/data/Scrambling.h"
#include "tests/TempFolder.h"

namespace {

// Written with CR LF line ends, as an editor on the original platform saves
// it; the value of "Help" spans three lines.
const char kDict[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<Dictionary>\r\n"
    "  <Row Key=\"Play\" Value=\"Spielen\" />\r\n"
    "  <Row Key=\"Help\" Value=\"Line one\r\nLine two\r\n\" />\r\n"
    "  <!-- a comment does not end the rows -->\r\n"
    "  <Row Key=\"Play\" Value=\"second row\" />\r\n"
    "  <Row Key=\"Skip\" Value=\"\xC3\x9C\x62\x65rspringen\" />\r\n"
    "  <Row Key=\"NoValue\" />\r\n"
    "  <Row Value=\"for the empty key\" />\r\n"
    "  <Other Key=\"Hidden\" Value=\"after another element\" />\r\n"
    "  <Row Key=\"Hidden\" Value=\"never reached\" />\r\n"
    "</Dictionary>\r\n";

TEST(Dictionary, LooksUpTheFirstRowAndMarksLineBreaks) {
  quorvel_test::TempFolder folder;
  std::string scrambled = kDict;
  // The null output makes this work in place, and since the scrambling is an XOR the same call
  // also scrambles.
  UnscrambleBytes(scrambled.data(), nullptr, scrambled.size(), 219);
  folder.Write("Skin1/Dict.xml", scrambled);
  GXmlDataset file;
  ASSERT_EQ(file.Load("Skin1/Dict.xml", 219), 1);
  GDictionary dictionary;
  ASSERT_EQ(dictionary.SetDataset(file.Child("Dictionary")), 1);

  // The first "Play" row wins, a line break becomes a backslash and an n, and case counts, so
  // "play" finds nothing. "Hidden" is not found because the Other element ends the run of rows.
  struct Case {
    GWideString key;
    GWideString expected;
  } cases[] = {
      {"Play", "Spielen"},
      {"Help", "Line one\\nLine two\\n"},
      {"Skip", u"\u00DCberspringen"},
      {"NoValue", ""},
      {"", "for the empty key"},
      {"Hidden", "Hidden"},
      {"play", "play"},
      {u"Unknown \u00E9", u"Unknown \u00E9"},
  };
  for (const auto& c : cases) EXPECT_EQ(dictionary.Lookup(c.key), c.expected) << c.key.Narrow();

  ASSERT_EQ(dictionary.SetDataset(nullptr), 1);
  EXPECT_EQ(dictionary.Lookup("Play"), GWideString("Play"));
}

}  // namespace
