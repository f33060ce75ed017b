// qdict's merged dictionary read back by the game's dictionary, and the
// sources it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/data/GDictionary.h"
#include "base/data/GXmlDataset.h"
#include "tests/TempFolder.h"

namespace {

// Both output streams land in out.txt in the current directory, where the relative names in args
// are also looked up. A shell that does not exit normally gives -1, which matches none of the exit
// codes expected below.
int RunQdict(const std::string& args) {
  const std::string command = std::string(QUORVEL_BINARY_DIR) + "/tools/qdict " + args + " >out.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Source(const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Dictionary>\n" + rows + "</Dictionary>\n";
}

// Rows of several sources, in the order given, with escaped and non-ASCII
// values and the two-character line break, as the game's lookup sees them.
TEST(Qdict, MergedRowsTranslateThroughTheDictionary) {
  quorvel_test::TempFolder temp;
  temp.Write(
      "a.xml",
      Source("<Row Key=\"lblHello\" Value=\"Hello, \"/>\n<Row Key=\"btnOk\" Value=\"OK &amp; on\"/>\n"));
  // The doubled backslash puts a backslash and an n into the XML, not a line break. The e of the
  // last name is written \x65 because a plain e after \x9F would be taken as another hex digit of
  // that escape.
  temp.Write("b.xml",
             Source("<!-- pages -->\n<Row Key=\"HTPText1\" Value=\"Line one\\nLine two\"/>\n"
                    "<Row Key=\"lblName\" Value=\"Gr\xC3\xBC\xC3\x9F\x65\"/>\n<Row Key=\"lblEmpty\"/>\n"));
  ASSERT_EQ(RunQdict("Dict.xml a.xml b.xml"), 0) << temp.Read("out.txt");
  GXmlDataset doc;
  // Load returns 1 on success, and 219 must be the key that the tool scrambles with by default.
  ASSERT_EQ(doc.Load("Dict.xml", 219), 1) << "not scrambled as the game reads it";
  GDictionary dictionary;
  dictionary.SetDataset(doc.Child("Dictionary"));
  // A row without a Value translates to empty text, while a key with no row comes back as itself,
  // as lblMissing does.
  const struct {
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {u"lblHello", u"Hello, "},        {u"btnOk", u"OK & on"}, {u"HTPText1", u"Line one\\nLine two"},
      {u"lblName", u"Gr\u00fc\u00dfe"}, {u"lblEmpty", u""},     {u"lblMissing", u"lblMissing"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(dictionary.Lookup(GWideString(c.key)) == GWideString(c.value))
        << GWideString(c.key).ToUtf8().get() << " gives "
        << dictionary.Lookup(GWideString(c.key)).ToUtf8().get();
  }
  // With --plain the rows can be found as ordinary text in the output, without unscrambling.
  ASSERT_EQ(RunQdict("plain.xml a.xml --plain"), 0);
  EXPECT_NE(temp.Read("plain.xml").find("<Row Key=\"lblHello\" Value=\"Hello, \""), std::string::npos);
}

TEST(Qdict, RefusesWhatWouldLoseARow) {
  quorvel_test::TempFolder temp;
  temp.Write("a.xml", Source("<Row Key=\"btnOk\" Value=\"OK\"/>\n"));
  // Each source is merged after a.xml, so the btnOk in twice.xml is the second one and the message
  // names both files. Rows are counted from 1.
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"twice.xml", Source("<Row Key=\"btnOk\" Value=\"Fine\"/>\n"),
       "qdict: twice.xml: key btnOk is already in a.xml\n"},
      {"nokey.xml", Source("<Row Value=\"x\"/>\n"), "qdict: nokey.xml: row 1 has no Key\n"},
      {"root.xml", "<Dict><Row Key=\"x\" Value=\"y\"/></Dict>\n", "qdict: root.xml: no Dictionary element\n"},
      {"broken.xml", "<Dictionary><Row Key=\"x\"</Dictionary>\n",
       "qdict: broken.xml: cannot read or parse\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp.Write(c.name, c.text);
    EXPECT_EQ(RunQdict(std::string("Dict.xml a.xml ") + c.name), 1);
    // The whole output is compared, so anything printed besides the one message fails the case.
    EXPECT_EQ(temp.Read("out.txt"), c.error);
  }
  // An output name without sources is a usage error with exit code 2, unlike the 1 of a refused
  // source.
  EXPECT_EQ(RunQdict("Dict.xml"), 2);
}

}  // namespace
