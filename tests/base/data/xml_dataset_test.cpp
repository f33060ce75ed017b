/*
 * Exercises GXmlDataset from file to handles and back: loading plain or scrambled XML, reading and
 * changing elements and attributes through handles, and saving. The root handle has no attributes
 * of its own; a call to Child on it picks the top-level element that its later getters and setters
 * use, so many tests call Child before they read. Files live in a temporary folder owned by the
 * fixture, while the base folder and the injected write failures are global state that has to be
 * reset after a test. The last tests cover how long handles stay usable once their nodes are
 * removed.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/data/FileReading.h"
#include "base/data/GXmlDataset.h"
#include "base/data/Scrambling.h"
#include "host/test/w32test.h"
#include "tests/TempFolder.h"

namespace {

constexpr uint8_t kKey = 219;

std::string Narrow(const GWideString& text) { return text.Narrow(); }

// Takes the bytes by value, so the caller's text stays as it was. Applied to a scrambled file it
// gives the plain text back, which the save test relies on.
std::string Scrambled(std::string bytes, uint8_t key) {
  UnscrambleBytes(bytes.data(), nullptr, bytes.size(), key);
  return bytes;
}

// The tree under a handle as the dataset shows it: names, attributes through
// attribute handles, texts and children through Child/NextChild.
std::string Dump(GDataset* node) {
  std::string out = "<" + Narrow(node->GetName());
  for (GDataset* a = node->FirstAttribute(); a != nullptr; a = node->NextAttribute(a))
    out += " " + Narrow(a->GetName()) + "=" + Narrow(a->GetString(""));
  // The text is written ahead of the children wherever it stood in the file, so a dump does not
  // show how text and elements were mixed.
  out += ">" + Narrow(node->GetString(""));
  for (GDataset* child = node->Child(nullptr); child != nullptr; child = node->NextChild(child, nullptr))
    out += Dump(child);
  return out + "</>";
}

const char kProfiles[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<UserProfiles Default=\"Ann\">\n"
    "    <!-- players -->\n"
    "    <Profile iProfileName=\"Ann\" iAvID=\"3\" />\n"
    "    <Profile iProfileName=\"J\xC3\xBCrgen &amp; co\" iAvID=\"0x1A\">note</Profile>\n"
    "</UserProfiles>\n";

// The comment node is gone, &amp; has become a plain ampersand, and iAvID keeps its written form
// 0x1A because the dump reads attributes as strings.
const char kProfilesDump[] =
    "<UserProfiles Default=Ann>"
    "<Profile iProfileName=Ann iAvID=3></>"
    "<Profile iProfileName=J\xC3\xBCrgen & co iAvID=0x1A>note</></>";

class XmlDataset : public testing::Test {
 protected:
  // Both settings outlive the fixture. Resetting them here rather than at the end of a test also
  // covers a test that an ASSERT ends early.
  void TearDown() override {
    BaseFolder()[0] = '\0';
    w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
  }

  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }

  quorvel_test::TempFolder folder_;
};

TEST_F(XmlDataset, PlainAndScrambledFilesLoadToTheSameTree) {
  folder_.Write("plain.xml", kProfiles);
  folder_.Write("scrambled.xml", Scrambled(kProfiles, kKey));
  GXmlDataset plain;
  GXmlDataset scrambled;
  ASSERT_EQ(plain.Load("plain.xml", 0), 1);
  ASSERT_EQ(scrambled.Load("scrambled.xml", kKey), 1);
  ASSERT_NE(plain.Child("UserProfiles"), nullptr);
  ASSERT_NE(scrambled.Child("UserProfiles"), nullptr);
  EXPECT_EQ(Dump(plain.Child("UserProfiles")), kProfilesDump);
  EXPECT_EQ(Dump(scrambled.Child("UserProfiles")), kProfilesDump);

  // A key that is off by one shifts the whole key run, so what comes out is not XML and the load
  // has to report 0.
  GXmlDataset wrong_key;
  EXPECT_EQ(wrong_key.Load("scrambled.xml", kKey + 1), 0);
}

TEST_F(XmlDataset, LoadReadsUnderTheBaseFolder) {
  folder_.Write("game/data.xml", Scrambled("<Game Lines=\"4\" />", kKey));
  std::strcpy(BaseFolder(), "game/");
  GXmlDataset data;
  ASSERT_EQ(data.Load("data.xml", kKey), 1);
  // This call also picks Game for the root handle; without it the next line would get the default
  // 0 instead of 4.
  ASSERT_NE(data.Child("Game"), nullptr);
  EXPECT_EQ(data.GetAttributeInt("Lines", 0), 4);
}

TEST_F(XmlDataset, AFailedLoadLeavesNothingToFind) {
  folder_.Write("empty.xml", "");
  folder_.Write("broken.xml", Scrambled("<Game><Constants></Game>", kKey));
  folder_.Write("good.xml", Scrambled("<Game Lines=\"4\" />", kKey));
  for (const char* path : {"missing.xml", "empty.xml", "broken.xml", static_cast<const char*>(nullptr)}) {
    GXmlDataset data;
    // A good document is loaded first, so that the checks below show the failed load dropped it.
    ASSERT_EQ(data.Load("good.xml", kKey), 1);
    ASSERT_NE(data.Child("Game"), nullptr);
    EXPECT_EQ(data.Load(path, kKey), 0) << (path ? path : "null");
    if (path == nullptr) continue;  // a null path changes nothing
    EXPECT_EQ(data.Child("Game"), nullptr) << path;
    EXPECT_EQ(data.GetAttributeInt("Lines", 7), 7) << path;
    // With no document left, Save must refuse rather than write an empty file.
    EXPECT_EQ(data.Save(PathOf("out.xml").c_str(), kKey), 0) << path;
  }
}

// What follows the end of a document is no part of it: a load says how many
// bytes of the file that is (white space aside), counted in the file's own
// bytes even where stray bytes are read as their letters.
TEST_F(XmlDataset, ALoadTellsTheBytesAfterTheEndOfTheDocument) {
  // The byte 0xEB is no valid UTF-8 here and grows to two bytes when it is read as a letter.
  // Offsets in the converted text therefore differ from offsets in the file, which the unread
  // count must not show.
  const std::string document = "<UserProfiles Default=\"Zo\xEB\"><Profile iProfileName=\"Ann\"/></UserProfiles>";
  struct Case {
    const char* what;
    std::string text;
    int loaded;
    size_t unread;
  };
  // The count starts at the first byte after the end that is not white space: three stray bytes
  // and "junk" make 7, without the line feed before them. The zero byte case passes its length of
  // 5, since a plain literal would end at the zero. The last case cuts the document inside the
  // Profile tag, so the load fails and the count stays 0.
  const Case kCases[] = {
      {"the document alone", document, 1, 0},
      {"white space after it", document + " \r\n\t\n", 1, 0},
      {"a comment after it", document + "\n<!-- kept -->\n", 1, 0},
      {"text after it", document + "\njunk", 1, 4},
      {"stray bytes after it", document + "\n\x80\x81\xE9junk", 1, 7},
      {"a zero byte and more after it", document + std::string("\0<a/>", 5), 1, 5},
      {"a document that does not parse", document.substr(0, 40) + "junk", 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    folder_.Write("file.xml", Scrambled(c.text, kKey));
    GXmlDataset data;
    EXPECT_EQ(data.Load("file.xml", kKey), c.loaded);
    EXPECT_EQ(data.GetUnreadBytes(), c.unread);
    // A failed load leaves no element to read and nothing to save.
    if (c.loaded == 0) continue;
    EXPECT_EQ(data.Child("UserProfiles")->GetAttributeString("Default", ""), GWideString(u"Zo\u00EB"));
    ASSERT_EQ(data.Save(PathOf("saved.xml").c_str(), kKey), 1);
    GXmlDataset saved;
    ASSERT_EQ(saved.Load("saved.xml", kKey), 1);
    EXPECT_EQ(saved.GetUnreadBytes(), 0u) << "what a save writes has nothing after its end";
  }
  GXmlDataset text;
  ASSERT_EQ(text.LoadFromText("<a/>tail"), 1);
  EXPECT_EQ(text.GetUnreadBytes(), 4u);
  ASSERT_EQ(text.LoadFromText("<a/>"), 1);
  EXPECT_EQ(text.GetUnreadBytes(), 0u) << "each parse tells its own";
}

// Builds `depth` nested elements around `inside`. The quoted '>' in each tag must not be taken for
// the end of that tag when the depth is worked out.
std::string Nested(int depth, const std::string& inside = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a x='>'>";
  text += inside;
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

TEST_F(XmlDataset, RefusesNestingDeeperThanTheParserCanTake) {
  // These 2000 rows are all on one level, but hold text that looks like tags in an attribute, a
  // comment and a CDATA section. Counting the <a> in the comments as open elements would give a
  // depth of thousands and refuse a flat document.
  std::string siblings = "<r>";
  for (int i = 0; i < 2000; ++i) siblings += "<row a=\"/>\" /><!-- <a> --><![CDATA[<b>]]>";
  siblings += "</r>";
  // 200 levels load and 300 do not, so the limit lies between them. The second case reaches 200 in
  // two halves around a processing instruction whose <a> must not count. At 100000 levels the text
  // has to be refused before the recursive parser can use up the stack.
  struct Case {
    std::string text;
    int loads;
  } cases[] = {
      {Nested(200), 1},    {Nested(100, "<?pi <a> ?>" + Nested(100)), 1}, {siblings, 1}, {Nested(300), 0},
      {Nested(100000), 0},
  };
  for (const auto& c : cases) {
    GXmlDataset data;
    EXPECT_EQ(data.LoadFromText(c.text.c_str()), c.loads) << c.text.substr(0, 60);
  }
}

TEST_F(XmlDataset, RootHandleReadsTheTopLevelElementItFound) {
  GXmlDataset data;
  ASSERT_EQ(data.LoadFromText("<Levels Count=\"3\"><Seeds /></Levels>"), 1);
  EXPECT_EQ(data.GetAttributeInt("Count", 7), 7);  // nothing found yet
  // A search on the root handle changes what it reads next: Count is 3 after this one, and falls
  // back to the default after the failed search for Skins.
  ASSERT_NE(data.Child("Levels"), nullptr);
  EXPECT_EQ(data.GetAttributeInt("Count", 7), 3);
  EXPECT_EQ(data.Child("Skins"), nullptr);
  EXPECT_EQ(data.GetAttributeInt("Count", 7), 7);  // the unknown name left no element
}

TEST_F(XmlDataset, AttributeIntReadsHexWhenTheValueStartsWithZeroOrX) {
  // A leading 0 or x means hexadecimal, so "012" is 0x12, which is 18, and "010" is 16. An empty
  // value counts as absent and gives the default 7, but "x" and " 5" give 0. A value too wide for
  // 32 bits, such as 0x1FFFFFFFF, gives -1.
  struct Case {
    const char* attribute;  // null: absent
    int32_t expected;
  } cases[] = {
      {"12", 12},   {"012", 18},  {"0x0C", 12},       {"x", 0},
      {"", 7},      {nullptr, 7}, {"-5", -5},         {" 5", 0},
      {"0x1F", 31}, {"010", 16},  {"0xFFFFFFFF", -1}, {"0x1FFFFFFFF", -1},
  };
  for (const auto& c : cases) {
    GXmlDataset data;
    std::string text = "<Row";
    if (c.attribute != nullptr) text += std::string(" Value=\"") + c.attribute + "\"";
    ASSERT_EQ(data.LoadFromText((text + " />").c_str()), 1);
    ASSERT_NE(data.Child("Row"), nullptr);
    EXPECT_EQ(data.GetAttributeInt("Value", 7), c.expected) << (c.attribute ? c.attribute : "absent");
  }
}

TEST_F(XmlDataset, TypedGettersTellEmptyFromMissing) {
  GXmlDataset data;
  ASSERT_EQ(data.LoadFromText("<R F=\"\" S=\"\" X=\"2.5\" T=\"J\xC3\xBCrgen\"><E>41</E><N /></R>"), 1);
  GXmlDataset* r = data.Child("R");
  ASSERT_NE(r, nullptr);
  // The getters differ on an attribute that is present but empty: the float getter reads it as 0,
  // while the string getter treats it as missing and gives the default.
  EXPECT_EQ(r->GetAttributeFloat("F", 9.0f), 0.0f);
  EXPECT_EQ(r->GetAttributeFloat("missing", 9.0f), 9.0f);
  EXPECT_EQ(r->GetAttributeFloat("X", 9.0f), 2.5f);
  EXPECT_EQ(Narrow(r->GetAttributeString("S", "dflt")), "dflt");
  EXPECT_EQ(r->GetAttributeString("T", "dflt"), GWideString(u"J\u00FCrgen"));
  EXPECT_EQ(r->GetAttributeInt(nullptr, 7), 7);

  GXmlDataset* e = r->Child("E");
  GXmlDataset* n = r->Child("N");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(n, nullptr);
  // On an element handle the getters without a name read the element's text. N has none, so its
  // getters give their defaults.
  EXPECT_EQ(e->GetInt(7), 41);
  EXPECT_EQ(e->GetFloat(7.0f), 41.0f);
  EXPECT_EQ(Narrow(e->GetString("dflt")), "41");
  EXPECT_EQ(n->GetInt(7), 7);
  EXPECT_EQ(Narrow(n->GetString("dflt")), "dflt");
  // The attribute is searched by name, so the test does not depend on the order in which
  // attributes are listed.
  GDataset* x = r->FirstAttribute();
  while (x != nullptr && Narrow(x->GetName()) != "X") x = r->NextAttribute(x);
  ASSERT_NE(x, nullptr);
  // The integer getter stops at the decimal point of "2.5" and does not round up.
  EXPECT_EQ(x->GetInt(7), 2);
  EXPECT_EQ(x->GetFloat(7.0f), 2.5f);
}

TEST_F(XmlDataset, NextChildWalksOnlyAContiguousRunOfLikeElements) {
  GXmlDataset data;
  ASSERT_EQ(data.LoadFromText("<L><A i=\"1\" /><B /><A i=\"2\" /></L>"), 1);
  GXmlDataset* list = data.Child("L");
  GXmlDataset* first = list->Child("A");
  ASSERT_NE(first, nullptr);
  // A named NextChild looks at the next element only, so it returns null here although another A
  // follows. To get past the B, a caller has to pass a null name.
  EXPECT_EQ(list->NextChild(first, "A"), nullptr);  // the B ends the run
  GXmlDataset* b = list->NextChild(first, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Narrow(b->GetName()), "B");
  // The inner call reaches the second A from the B; the outer one finds nothing after it.
  EXPECT_EQ(list->NextChild(list->NextChild(b, "A"), "A"), nullptr);  // the last child

  ASSERT_EQ(data.LoadFromText("<L><A i=\"1\" /><!-- note -->text<A i=\"2\" /></L>"), 1);
  // The second load replaced the document, so the list has to be fetched again before it is used.
  list = data.Child("L");
  GXmlDataset* second = list->NextChild(list->Child("A"), "A");
  // Comments and text between elements are passed over; they do not end a run as the B did.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetAttributeInt("i", 0), 2);
}

TEST_F(XmlDataset, EachNodeHasOneHandle) {
  GXmlDataset data;
  ASSERT_EQ(data.LoadFromText("<L a=\"1\" b=\"2\"><A /><A /></L>"), 1);
  GXmlDataset* list = data.Child("L");
  // Asking again for a node gives the same pointer, so callers may compare handles to see whether
  // they have the same node. This holds for repeated calls through the same parent handle.
  EXPECT_EQ(data.Child("L"), list);
  GXmlDataset* a = list->Child("A");
  EXPECT_EQ(list->Child("A"), a);
  // A null name matches any element, so this is the first child, the same A as before.
  EXPECT_EQ(list->Child(nullptr), a);
  EXPECT_EQ(list->NextChild(a, "A"), list->NextChild(a, "A"));
  EXPECT_NE(list->NextChild(a, "A"), a);
  GXmlDataset* attribute = list->FirstAttribute();
  EXPECT_EQ(list->FirstAttribute(), attribute);
  EXPECT_EQ(list->NextAttribute(attribute), list->NextAttribute(attribute));
  EXPECT_EQ(list->NextAttribute(list->NextAttribute(attribute)), nullptr);
}

TEST_F(XmlDataset, ListsJoinAndSplitWhateverTheirLength) {
  GXmlDataset data;
  ASSERT_EQ(data.LoadFromText("<R Colors=\"[1, 2,3]\" />"), 1);
  GXmlDataset* r = data.Child("R");
  GArray<int32_t> read;
  read.Append(9);
  // The brackets are listed among the separators, which is how "[1, 2,3]" gives just three
  // numbers. The 9 that was already in the array stays at index 0.
  EXPECT_EQ(r->GetAttributeIntList("Colors", read, " ,\t\n\r[]"), 1);
  ASSERT_EQ(read.Count(), 4);  // appended, not replaced
  EXPECT_EQ(*read.At(1), 1);
  EXPECT_EQ(*read.At(3), 3);
  EXPECT_EQ(r->GetAttributeIntList("Missing", read, ","), 0);

  GArray<int32_t> ints;
  GArray<float> floats;
  // Writing an empty list succeeds, yet a read gives the default, because the string getter does
  // not tell an empty attribute from a missing one.
  EXPECT_EQ(r->SetAttributeIntList("Empty", ints, ","), 1);
  EXPECT_STREQ(data.Child("R")->GetAttributeString("Empty", "none").Narrow(), "none");
  for (int i = 1; i <= 3; ++i) ints.Append(i);
  EXPECT_EQ(r->SetAttributeIntList("Small", ints, ","), 1);
  EXPECT_EQ(Narrow(r->GetAttributeString("Small", "")), "1,2,3");
  floats.Append(1.5f);
  floats.Append(-2.0f);
  EXPECT_EQ(r->SetAttributeFloatList("Floats", floats, ", "), 1);
  // The separator is written as given between two numbers and not after the last. Floats get six
  // decimals.
  EXPECT_EQ(Narrow(r->GetAttributeString("Floats", "")), "1.500000, -2.000000");
  // With six decimals this value has 31 digits before the point, so it checks that a long number
  // is not cut short.
  EXPECT_EQ(r->SetAttributeFloat("Huge", 1e30f), 1);
  EXPECT_EQ(r->GetAttributeFloat("Huge", 0), 1e30f);

  GArray<int32_t> many;
  // Each number takes 8 characters, so with the separators the attribute is almost 30000
  // characters long. The last one, -1000000 - 2999, must come back whole.
  for (int i = 0; i < 3000; ++i) many.Append(-1000000 - i);
  EXPECT_EQ(r->SetAttributeIntList("Many", many, ", "), 1);
  GArray<int32_t> back;
  EXPECT_EQ(r->GetAttributeIntList("Many", back, " ,"), 1);
  ASSERT_EQ(back.Count(), many.Count());
  EXPECT_EQ(*back.At(2999), -1002999);
}

TEST_F(XmlDataset, ElementSettersWriteTheTextTheGettersRead) {
  GXmlDataset data;
  ASSERT_EQ(data.LoadFromText("<R><E><Kept /></E></R>"), 1);
  GXmlDataset* e = data.Child("R")->Child("E");
  GXmlDataset* kept = e->Child("Kept");
  GArray<int32_t> ints;
  ints.Append(4);
  ints.Append(5);
  // Each setter below replaces the text the one before it wrote: after "4;5", SetInt leaves just
  // "-12".
  EXPECT_EQ(e->SetIntList(ints, ";"), 1);
  GArray<int32_t> back;
  EXPECT_EQ(e->GetIntList(back, ";"), 1);
  EXPECT_EQ(back.Count(), 2);
  EXPECT_EQ(e->SetInt(-12), 1);
  EXPECT_EQ(e->GetInt(0), -12);
  EXPECT_EQ(e->SetFloat(0.25f), 1);
  EXPECT_EQ(Narrow(e->GetString("")), "0.250000");
  EXPECT_EQ(e->SetString(GWideString(u"caf\u00E9")), 1);
  EXPECT_EQ(e->GetString(""), GWideString(u"caf\u00E9"));
  EXPECT_EQ(e->Child("Kept"), kept);  // the child element and its handle survive
  EXPECT_EQ(Narrow(kept->GetName()), "Kept");

  // A dataset that has loaded nothing has no element to change, so setters return 0 and AddChild
  // returns null. A null attribute name is refused in the same way.
  GXmlDataset empty;
  EXPECT_EQ(empty.SetInt(1), 0);
  EXPECT_EQ(empty.SetAttributeInt("a", 1), 0);
  EXPECT_EQ(empty.AddChild("A"), nullptr);
  EXPECT_EQ(e->SetAttributeInt(nullptr, 1), 0);
}

// Saves `text` loaded by the dataset and returns what TinyXML itself writes
// for the same document, the printed form a save must reproduce.
std::string TinyXmlPrint(const std::string& text, const std::string& path) {
  TiXmlDocument document;
  document.Parse(text.c_str());
  document.SaveFile(path.c_str());
  return quorvel_test::TempFolder::Read(path);
}

TEST_F(XmlDataset, AScrambledSaveHoldsExactlyThePrintedDocument) {
  // The second round starts with a UTF-8 byte order mark, which must neither stop the parser nor
  // make the scrambled save differ from the printed form.
  for (std::string text : {std::string(kProfiles), "\xEF\xBB\xBF" + std::string(kProfiles)}) {
    GXmlDataset data;
    ASSERT_EQ(data.LoadFromText(text.c_str()), 1);
    data.Child("UserProfiles")->AddChild("Profile")->SetAttributeString("iProfileName", "Zed");
    ASSERT_EQ(data.Save(PathOf("profiles.xml").c_str(), kKey), 1);
    ASSERT_EQ(data.Save(PathOf("plain.xml").c_str(), 0), 1);
    ASSERT_EQ(data.LoadFromText(text.c_str()), 1);  // what the save started from, to print it independently
    data.Child("UserProfiles")->AddChild("Profile")->SetAttributeString("iProfileName", "Zed");
    ASSERT_EQ(data.Save(PathOf("unused.xml").c_str(), 0), 1);

    const std::string scrambled = quorvel_test::TempFolder::Read(PathOf("profiles.xml"));
    // TinyXML parses the plain save and prints it again by itself, which gives a reference that
    // does not pass through the dataset's own writer.
    const std::string printed =
        TinyXmlPrint(quorvel_test::TempFolder::Read(PathOf("plain.xml")), PathOf("tiny.xml"));
    // The XOR keeps the length, so a difference in size would mean that something was added or
    // lost around the document.
    EXPECT_EQ(scrambled.size(), printed.size());
    EXPECT_EQ(Scrambled(scrambled, kKey), printed);

    GXmlDataset reloaded;
    ASSERT_EQ(reloaded.Load(PathOf("profiles.xml").c_str(), kKey), 1);
    ASSERT_NE(reloaded.Child("UserProfiles"), nullptr);
    // The last three characters of the expected dump are the closing "</>". Cutting them off lets
    // the added Profile go inside UserProfiles, as its last child.
    EXPECT_EQ(
        Dump(reloaded.Child("UserProfiles")),
        std::string(kProfilesDump, std::strlen(kProfilesDump) - 3) + "<Profile iProfileName=Zed></></>");
  }
}

// Whatever a file declares, its text is read as UTF-8 (a byte that is no
// UTF-8 as its Windows-1252 letter, a character reference as its UTF-8
// form) and a save writes UTF-8 under a declaration that says so, which
// reads back.
TEST_F(XmlDataset, ADocumentIsReadAndWrittenAsUtf8WhateverItDeclares) {
  const GWideString zoe(u"Zo\u00EB");
  for (const char* declaration : {"", "<?xml version=\"1.0\" ?>", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
                                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"}) {
    SCOPED_TRACE(declaration);
    // The same letter in three forms: a stray Windows-1252 byte, a character reference and proper
    // UTF-8. All three have to read alike and be saved as the two bytes C3 AB.
    folder_.Write("stray.xml", std::string(declaration) + "<R A=\"Zo\xEB\" B=\"Zo&#235;\" C=\"Zo\xC3\xAB\"/>");
    GXmlDataset data;
    ASSERT_EQ(data.Load("stray.xml", 0), 1);
    // The second pass runs on the file saved by the first, so it shows that saving again does not
    // encode the letter twice.
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_NE(data.Child("R"), nullptr);
      for (const char* name : {"A", "B", "C"}) EXPECT_EQ(data.GetAttributeString(name, ""), zoe) << name;
      ASSERT_EQ(data.Save(PathOf("saved.xml").c_str(), 0), 1);
      const std::string saved = quorvel_test::TempFolder::Read(PathOf("saved.xml"));
      EXPECT_NE(saved.find("<R A=\"Zo\xC3\xAB\" B=\"Zo\xC3\xAB\" C=\"Zo\xC3\xAB\" />"), std::string::npos) << saved;
      EXPECT_EQ(saved.find("ISO-8859-1"), std::string::npos) << saved;
      ASSERT_EQ(data.Load(PathOf("saved.xml").c_str(), 0), 1);
    }
  }
}

TEST_F(XmlDataset, AFailedSaveLeavesThePreviousFileAsItWas) {
  const std::string path = PathOf("profiles.xml");
  folder_.Write("profiles.xml", Scrambled(kProfiles, kKey));
  // A regular file with the name "file" makes the path file/profiles.xml impossible to create.
  folder_.Write("file", "not a folder");
  GXmlDataset data;
  ASSERT_EQ(data.Load(path.c_str(), kKey), 1);
  // The document now differs from the file, so a save that got through in spite of the failure
  // would show in the comparison.
  data.Child("UserProfiles")->SetAttributeString("Default", "Zed");

  EXPECT_EQ(data.Save(PathOf("file/profiles.xml").c_str(), kKey), 0);
  // Whichever step of the atomic write fails, the bytes under the target name must still be those
  // from before the save.
  for (auto step : {w32test::AtomicWriteStep::kCreate, w32test::AtomicWriteStep::kWrite,
                    w32test::AtomicWriteStep::kSync, w32test::AtomicWriteStep::kRename}) {
    w32test::FailAtomicWriteAt(step);
    EXPECT_EQ(data.Save(path.c_str(), kKey), 0);
    EXPECT_EQ(quorvel_test::TempFolder::Read(path), Scrambled(kProfiles, kKey));
  }
  // The failure is switched off first, so that the 0 from the last save comes from the failed
  // parse and not from the injected error.
  w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);

  ASSERT_EQ(data.LoadFromText("<UserProfiles><Profile></UserProfiles>"), 0);
  EXPECT_EQ(data.Save(path.c_str(), kKey), 0);  // a document that failed to parse is not written
  EXPECT_EQ(quorvel_test::TempFolder::Read(path), Scrambled(kProfiles, kKey));
}

TEST_F(XmlDataset, RemovedNodesNeverComeBackAsHandles) {
  GXmlDataset data;
  ASSERT_EQ(data.LoadFromText("<UserProfiles />"), 1);
  GXmlDataset* profiles = data.Child("UserProfiles");
  // `live` and `numbers` run in parallel and in document order: entry i holds the handle and the N
  // of the i-th Profile.
  std::vector<GXmlDataset*> live;
  std::vector<int> numbers;
  std::set<GDataset*> removed;
  for (int round = 0; round < 1000; ++round) {
    // From round 3 on, each round removes one element and adds one. The allocator may give the new
    // element the memory of a removed one, so a handle still filed under the old node's address
    // would come back for the new node.
    if (live.size() >= 3) {
      // Rounds 3, 4 and 5 remove entries 0, 1 and 2, so elements go from the front, the middle and
      // the end.
      const size_t victim = static_cast<size_t>(round) % live.size();
      live[victim]->FirstAttribute();  // an attribute handle that must go with its element
      ASSERT_EQ(live[victim]->RemoveNode(), 1);
      removed.insert(live[victim]);
      live.erase(live.begin() + static_cast<long>(victim));
      numbers.erase(numbers.begin() + static_cast<long>(victim));
    }
    // The walk below expects a new element to come last, matching the push_back.
    GXmlDataset* added = profiles->AddChild("Profile");
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(removed.count(added), 0u) << round;
    added->SetAttributeInt("N", round);
    live.push_back(added);
    numbers.push_back(round);

    size_t i = 0;
    for (GDataset* p = profiles->Child("Profile"); p != nullptr; p = profiles->NextChild(p, "Profile"), ++i) {
      ASSERT_LT(i, live.size());
      ASSERT_EQ(removed.count(p), 0u) << round;
      EXPECT_EQ(p, live[i]);
      EXPECT_EQ(p->GetAttributeInt("N", -1), numbers[i]);
    }
    EXPECT_EQ(i, live.size());
  }
  // These handles are still dereferenced, so the dataset has to keep the handle objects after
  // their nodes are gone.
  for (GDataset* gone : removed) {  // stand for nothing, read nothing freed
    EXPECT_EQ(gone->GetAttributeInt("N", -1), -1);
    EXPECT_EQ(gone->FirstAttribute(), nullptr);
    EXPECT_EQ(gone->SetAttributeInt("N", 1), 0);
  }
}

TEST_F(XmlDataset, RemovingANodeDetachesItsHandlesOnEveryPath) {
  GXmlDataset data;
  ASSERT_EQ(data.LoadFromText("<Root><Keep /></Root>"), 1);
  GXmlDataset* root = data.Child("Root");
  EXPECT_EQ(root->RemoveNode(), 0);                   // a top-level element stays
  GXmlDataset* through_root = data.AddChild("Gone");  // the root handle reads and extends Root
  ASSERT_NE(through_root, nullptr);
  // The new element is reached by two routes, the root handle and the Root element's handle, and
  // each route has its own handle for it.
  GXmlDataset* gone = root->Child("Gone");
  ASSERT_NE(gone, nullptr);
  GXmlDataset* inner = gone->AddChild("Inner");
  ASSERT_NE(gone, through_root);
  // Removing through one handle must also detach the other handle and the one for the child Inner.
  // A handle left attached would point at a freed node.
  ASSERT_EQ(gone->RemoveNode(), 1);
  for (GXmlDataset* stale : {gone, through_root, inner}) {
    EXPECT_EQ(stale->GetName().Length(), 0);
    EXPECT_EQ(stale->Child(nullptr), nullptr);
    EXPECT_EQ(stale->RemoveNode(), 0);
  }
  EXPECT_EQ(Dump(root), "<Root><Keep></></>");
}

}  // namespace
