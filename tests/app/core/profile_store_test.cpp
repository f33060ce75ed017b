/*
 * Checks how the profile store loads, saves, deletes and repairs the players' file, working on a
 * real file in a temporary folder. A typical test writes a document, loads it into a new store,
 * changes or saves it, and then reads the result back through a second new store, so that what is
 * compared came from disk and not from memory. The store keeps a document with a default name
 * beside the current player's values: LoadProfiles reads the document, LoadCurrentProfile copies
 * the default's profile into the members, and SaveCurrentProfile writes them back. Regular
 * expressions check the written text independently of the store's own reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/core/GProfileStore.h"
#include "host/core/w32codepage.h"
#include "host/test/w32test.h"
#include "tests/app/AppFixtures.h"

namespace {

using app_test::ReadXml;
using app_test::WriteXml;
using quorvel_test::TempFolder;

// Compared as a whole with the attributes of a written profile, so a missing, extra or moved name
// fails. A setting added to the store needs its place in this list too.
const std::vector<std::string> kAttributeOrder = {"iProfileName",     "iSound",
                                                  "iMusic",           "iMusicVolume",
                                                  "iSoundVolume",     "iFullScreen",
                                                  "iAbleScreensaver", "iCurrBubleSkin0",
                                                  "iCurrBubleSkin1",  "iCurrBubleSkin2",
                                                  "iSoloLevel",       "iSoloTotalScore",
                                                  "iSoloLevelScore",  "iCurrentSoloLevelData",
                                                  "iDuelLevel",       "iDuelTotalScore",
                                                  "iDuelLevelScore",  "iCurrentDuelLevelData",
                                                  "iShowHelp",        "iTop10Mode",
                                                  "iCurrSkin",        "iAvID",
                                                  "iEgoList10"};

// The attribute names of each Profile element of a plain document, in order.
std::vector<std::vector<std::string>> ProfileAttributes(const std::string& xml) {
  std::vector<std::vector<std::string>> profiles;
  // Matches self-closing elements with a space after the name. The root is not picked up, because
  // "<UserProfiles" lacks the "<Profile " this looks for; a bare "<Profile/>" is not counted
  // either.
  const std::regex element("<Profile ([^>]*)/>");
  const std::regex attribute("([A-Za-z0-9]+)=\"");
  for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element); e != std::sregex_iterator(); ++e) {
    // A named copy is needed: the inner iterator keeps pointing into this string while it runs,
    // and a temporary would be gone by then.
    const std::string body = (*e)[1];
    std::vector<std::string> names;
    for (auto a = std::sregex_iterator(body.begin(), body.end(), attribute); a != std::sregex_iterator(); ++a)
      names.push_back((*a)[1]);
    profiles.push_back(names);
  }
  return profiles;
}

// Returns the raw text of the first match in the whole document, so with several profiles it is
// the earliest one carrying the attribute. The "=" right after the name keeps iSound from matching
// iSoundVolume.
std::string Attribute(const std::string& xml, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex(name + "=\"([^\"]*)\""))) return "<missing>";
  return m[1];
}

// The store is given the relative folder "prof" while File() builds the full path under folder_;
// the tests count on both naming the same file.
class ProfileStoreTest : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_.path() / "prof"); }
  // The failure point outlives a single store, so it is switched off here even when a test ends
  // early; otherwise saves in later tests could fail.
  void TearDown() override { w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone); }

  std::filesystem::path File() const { return folder_.path() / "prof" / "profiles.xml"; }
  void WriteProfiles(const std::string& xml) const { WriteXml(folder_, "prof/profiles.xml", xml); }
  // Stands for a new start of the game: nothing carries over except what is on disk. The previous
  // store is destroyed, so a reference from an earlier call must not be used afterwards.
  GProfileStore& Fresh() {
    store_ = std::make_unique<GProfileStore>();
    store_->SetFolder("prof");
    return *store_;
  }

  // What the first-player screen does with a typed name.
  static void CreateFirstPlayer(GProfileStore& store, const char* name) {
    // With no default yet, this first save writes the list without adding a profile. The default
    // must be set before the last save, because a name in current alone makes no profile.
    if (store.GetDefaultName().IsEmpty()) store.SaveCurrentProfile();
    store.solo = GLevelRecord{};
    store.solo.level = -1;
    store.duel = GLevelRecord{};
    store.duel.mode = 1;
    store.iEgoList10 = "0";
    store.current.name = name;
    store.SetDefault(name);
    store.SaveCurrentProfile();
  }

  // Declared before store_, so the store is destroyed while its folder still exists.
  TempFolder folder_;
  std::unique_ptr<GProfileStore> store_;
};

TEST_F(ProfileStoreTest, FirstPlayerWritesOneProfileInTheFileOrder) {
  GProfileStore& store = Fresh();
  // A missing file is a result of its own and leaves usable values in the members.
  // CreateFirstPlayer doesn't touch the avatar, so the 6 seen here is the one expected as iAvID in
  // the file.
  EXPECT_EQ(store.LoadProfiles(), GProfileStore::kMissing);
  EXPECT_EQ(store.current.name, "Anonymous");
  EXPECT_EQ(store.current.avatarId, 6);
  CreateFirstPlayer(store, "Ann");

  const std::string xml = ReadXml(File());
  EXPECT_NE(xml.find("<UserProfiles Default=\"Ann\">"), std::string::npos) << xml;
  const auto profiles = ProfileAttributes(xml);
  ASSERT_EQ(profiles.size(), 1u) << xml;
  EXPECT_EQ(profiles[0], kAttributeOrder);
  EXPECT_EQ(Attribute(xml, "iProfileName"), "Ann");
  EXPECT_EQ(Attribute(xml, "iSoloLevel"), "-1");
  EXPECT_EQ(Attribute(xml, "iAvID"), "6");
  EXPECT_EQ(Attribute(xml, "iEgoList10"), "0");

  // The round trip: the level of -1 must come back from the file as a number and not be replaced
  // by a load default.
  GProfileStore& again = Fresh();
  EXPECT_EQ(again.LoadProfiles(), GProfileStore::kLoaded);
  again.LoadCurrentProfile();
  EXPECT_EQ(again.current.name, "Ann");
  EXPECT_EQ(again.solo.level, -1);
}

// The new default is the profile before the deleted one, or the one after it when the first is
// deleted. Deleting B from A, B, C gives A; deleting A gives B. Profiles without a name are
// neither chosen nor counted, and with nobody left the default is empty.
TEST_F(ProfileStoreTest, DeletingPicksTheNamedNeighbour) {
  struct Case {
    const char* name;
    std::string profiles;
    const char* deleted;
    const char* expectedDefault;
    int expectedLeft;
  };
  const std::string three =
      "<Profile iProfileName=\"A\"/><Profile iProfileName=\"B\"/><Profile iProfileName=\"C\"/>";
  const Case kCases[] = {
      {"first of three", three, "A", "B", 2},
      {"second of three", three, "B", "A", 2},
      {"last of three", three, "C", "B", 2},
      {"the only one", "<Profile iProfileName=\"A\"/>", "A", "", 0},
      {"a nameless one after the first is skipped",
       "<Profile iProfileName=\"A\"/><Profile/><Profile iProfileName=\"B\"/>", "A", "B", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteProfiles("<UserProfiles Default=\"" + std::string(c.deleted) + "\">" + c.profiles +
                  "</UserProfiles>");
    GProfileStore& store = Fresh();
    ASSERT_EQ(store.LoadProfiles(), GProfileStore::kLoaded);
    store.DeleteCurrentProfile();
    EXPECT_EQ(store.GetDefaultName(), c.expectedDefault);
    GArray<GProfileEntry> list;
    store.ListProfiles(list);
    EXPECT_EQ(list.Count(), c.expectedLeft);
    EXPECT_EQ(store.ProfileExists(c.deleted), 0);
    store.LoadCurrentProfile();
    // Loading and saving after the delete must not bring the deleted player back, nor create one
    // when the list has become empty.
    store.SaveCurrentProfile();  // what the exit does
    GProfileStore& reread = Fresh();
    reread.LoadProfiles();
    EXPECT_EQ(reread.GetDefaultName(), c.expectedDefault);
    // The list still holds the entries from the first call, so the count fits only if ListProfiles
    // replaces the contents instead of adding to them.
    reread.ListProfiles(list);
    EXPECT_EQ(list.Count(), c.expectedLeft) << ReadXml(File());
  }
}

// The other damages of a file: it is kept aside before anything replaces
// it, and the store tells what it found.
TEST_F(ProfileStoreTest, EmptyForeignAndOverlongFilesAreKeptAsideAndTold) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UserProfiles Default=\"A\">\n"
      "    <Profile iProfileName=\"A\" iSoloLevel=\"3\" />\n</UserProfiles>\n";
  struct Case {
    const char* name;
    std::string text;
    GProfileStore::LoadResult result;
    // Number of bytes found after the end of the document. Trailing white space counts as 0;
    // "junk" and two control bytes make 6.
    int64_t tail;
    const char* defaultName;
  };
  // A well-formed document with a foreign root is treated as salvaged with nothing found, not as
  // loaded, so it is kept aside like a broken one.
  const Case kCases[] = {
      {"whole", good, GProfileStore::kLoaded, 0, "A"},
      {"white space after it", good + "\n\n  ", GProfileStore::kLoaded, 0, "A"},
      {"empty", "", GProfileStore::kEmpty, 0, ""},
      {"junk after it", good + "junk\x01\x02", GProfileStore::kLongTail, 6, "A"},
      {"another layout", "<Players Version=\"2\"><Player Name=\"A\"/></Players>", GProfileStore::kSalvaged, 0, ""},
  };
  const std::filesystem::path damaged = folder_.path() / "prof" / "profiles.xml.damaged";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Removes the copy left by the previous row, so the check for its existence speaks about this
    // row alone.
    std::filesystem::remove(damaged);
    WriteProfiles(c.text);
    GProfileStore& store = Fresh();
    EXPECT_EQ(store.LoadProfiles(), c.result);
    EXPECT_EQ(store.GetDefaultName(), c.defaultName);
    const DamagedSave& damage = store.GetDamage();
    // The length is reported for whole files too, and counts the complete text including any tail.
    EXPECT_EQ(damage.length, static_cast<int64_t>(c.text.size()));
    EXPECT_EQ(damage.tail, c.tail);
    const bool isDamaged = c.result != GProfileStore::kLoaded;
    EXPECT_EQ(damage.path, isDamaged ? "prof/profiles.xml" : "");
    EXPECT_EQ(damage.kept, isDamaged ? KeptAside::kCopied : KeptAside::kNot);
    EXPECT_EQ(std::filesystem::exists(damaged), isDamaged);
    if (isDamaged) {
      EXPECT_EQ(ReadXml(damaged), c.text);
    }
    // Saving over a damaged file must leave one that loads normally. A survives where it was
    // readable, including the file with junk after it, and is not invented for the empty or
    // foreign ones.
    ASSERT_EQ(store.SaveCurrentProfile(), 1);
    GProfileStore& reread = Fresh();
    EXPECT_EQ(reread.LoadProfiles(), GProfileStore::kLoaded) << ReadXml(File());
    EXPECT_EQ(reread.ProfileExists("A"), std::string(c.defaultName) == "A" ? 1 : 0);
  }
}

// A save without a player (a new player's name box still open) writes the
// players' list as it stands, and makes no profile for nobody.
TEST_F(ProfileStoreTest, ASaveWithoutAPlayerMakesNoProfile) {
  GProfileStore& store = Fresh();
  EXPECT_EQ(store.LoadProfiles(), GProfileStore::kMissing);
  store.current.name = "Ann";  // typed, not confirmed
  // Returns success although no profile is written: the document itself, with its root element,
  // was saved.
  EXPECT_EQ(store.SaveCurrentProfile(), 1);
  const std::string xml = ReadXml(File());
  EXPECT_NE(xml.find("<UserProfiles"), std::string::npos) << xml;
  EXPECT_TRUE(ProfileAttributes(xml).empty()) << xml;
  GProfileStore& reread = Fresh();
  EXPECT_EQ(reread.LoadProfiles(), GProfileStore::kLoaded);
  EXPECT_TRUE(reread.GetDefaultName().IsEmpty());
  // The default is still empty, so this helper saves twice, once without a profile and once with
  // Ann. The count of 1 below shows that the first of these left nothing extra behind.
  CreateFirstPlayer(reread, "Ann");
  EXPECT_EQ(ProfileAttributes(ReadXml(File())).size(), 1u) << "the player confirmed later is the only profile";
}

TEST_F(ProfileStoreTest, ASaveWithoutADefaultKeepsEveryProfile) {
  WriteProfiles(
      "<UserProfiles><Profile iProfileName=\"A\" iSoloLevel=\"4\"/>"
      "<Profile iProfileName=\"B\"/></UserProfiles>");
  GProfileStore& store = Fresh();
  ASSERT_EQ(store.LoadProfiles(), GProfileStore::kLoaded);
  EXPECT_TRUE(store.GetDefaultName().IsEmpty());
  // No profile is current here, so the store's own values have nowhere to go and must not be
  // written over A or B.
  EXPECT_EQ(store.SaveCurrentProfile(), 1);
  GProfileStore& reread = Fresh();
  reread.LoadProfiles();
  GArray<GProfileEntry> list;
  reread.ListProfiles(list);
  ASSERT_EQ(list.Count(), 2) << ReadXml(File());
  EXPECT_EQ(list.At(0)->name, "A");
  EXPECT_EQ(list.At(1)->name, "B");
  // Attribute() finds the first iSoloLevel in the file, which belongs to A, so 4 means the save
  // left A's level alone.
  EXPECT_EQ(Attribute(ReadXml(File()), "iSoloLevel"), "4");
  EXPECT_EQ(ProfileAttributes(ReadXml(File())).size(), 2u) << "and adds no nameless one";
}

TEST_F(ProfileStoreTest, LoadingCutsValuesToTheirMembers) {
  WriteProfiles(
      "<UserProfiles Default=\"Z\"><Profile iProfileName=\"Z\" iSound=\"256\" iMusic=\"0x101\" "
      "iSoloLevel=\"40000\" iAvID=\"-3\" iSoundVolume=\"70000\"/></UserProfiles>");
  GProfileStore& store = Fresh();
  store.LoadProfiles();
  store.LoadCurrentProfile();
  // 256 comes out as 0 and 0x101, which is 257, as 1, as when just the low eight bits are kept.
  // The second value also shows that hexadecimal text is accepted.
  EXPECT_EQ(store.iSound, 0);
  EXPECT_EQ(store.iMusic, 1);
  // The level is cut to 16 bits: 40000 - 65536 = -25536. The sound volume below is wider and keeps
  // 70000 as it is.
  EXPECT_EQ(store.solo.level, static_cast<int16_t>(40000));
  EXPECT_EQ(store.current.avatarId, -3);
  EXPECT_EQ(store.iSoundVolume, 70000);
  EXPECT_EQ(store.iMusicVolume, 4000) << "missing: the load default";
  EXPECT_EQ(store.iShowHelp, 1);
  GArray<GProfileEntry> list;
  store.ListProfiles(list);
  ASSERT_EQ(list.Count(), 1);
  // The same avatar of -3 is kept in the current player but shown as 0 in the list, so the two
  // paths treat a negative number differently.
  EXPECT_EQ(list.At(0)->avatarId, 0);
}

// Every setting is written under its own name and read back into its own
// member: each gets a value no other one has (music and sound volumes
// differ), so two settings swapped anywhere on the way show.
TEST_F(ProfileStoreTest, EachSettingIsSavedAndReadBackUnderItsOwnName) {
  struct Setting {
    const char* attribute;
    // A pointer to member lets the same table drive the writing, the check of the file and the
    // reading back.
    int32_t GProfileStore::*member;
    int32_t value;
  };
  const Setting kSettings[] = {
      {"iSound", &GProfileStore::iSound, 0},
      {"iMusic", &GProfileStore::iMusic, 1},
      {"iMusicVolume", &GProfileStore::iMusicVolume, 1700},
      {"iSoundVolume", &GProfileStore::iSoundVolume, 8300},
      {"iFullScreen", &GProfileStore::iFullScreen, 2},
      {"iAbleScreensaver", &GProfileStore::iAbleScreensaver, 3},
      {"iCurrBubleSkin0", &GProfileStore::iCurrBubleSkin0, 4},
      {"iCurrBubleSkin1", &GProfileStore::iCurrBubleSkin1, 5},
      {"iCurrBubleSkin2", &GProfileStore::iCurrBubleSkin2, 6},
      {"iShowHelp", &GProfileStore::iShowHelp, 7},
      {"iTop10Mode", &GProfileStore::iTop10Mode, 8},
      {"iCurrSkin", &GProfileStore::iCurrSkin, 9},
  };
  GProfileStore& store = Fresh();
  store.LoadProfiles();
  for (const Setting& s : kSettings) store.*s.member = s.value;
  store.current.name = "Vol";
  store.SetDefault("Vol");
  store.SaveCurrentProfile();

  const std::string xml = ReadXml(File());
  GProfileStore& again = Fresh();
  ASSERT_EQ(again.LoadProfiles(), GProfileStore::kLoaded);
  again.LoadCurrentProfile();
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.attribute);
    // Both checks are needed. If two names were swapped in saving and in loading alike, the
    // members would come back right and only the text of the file would tell.
    EXPECT_EQ(Attribute(xml, s.attribute), std::to_string(s.value));
    EXPECT_EQ(again.*s.member, s.value);
  }
}

TEST_F(ProfileStoreTest, ANamelessProfileIsReusedBySaveAs) {
  WriteProfiles("<UserProfiles><Profile iProfileName=\"A\"/><Profile iSound=\"0\"/></UserProfiles>");
  GProfileStore& store = Fresh();
  store.LoadProfiles();
  // The second element has no name, so the store fills it in instead of appending a third. That
  // keeps the file at two profiles, and the list now shows the element under "New" at its old
  // place.
  store.SaveProfileAs("New");
  const auto profiles = ProfileAttributes(ReadXml(File()));
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(Attribute(ReadXml(File()), "iProfileName"), "A");
  GArray<GProfileEntry> list;
  store.ListProfiles(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(1)->name, "New");
}

// A cancelled screen restores the snapshot; the default the document then
// holds must be the one written, never a name the store remembered.
TEST_F(ProfileStoreTest, RestoredSnapshotDoesNotLeaveAStaleDefault) {
  WriteProfiles("<UserProfiles Default=\"A\"><Profile iProfileName=\"A\" iSoloLevel=\"7\"/></UserProfiles>");
  GProfileStore& store = Fresh();
  store.LoadProfiles();
  store.LoadCurrentProfile();
  // Keeps the state with A as the default and level 7. What follows adds C and saves it to disk,
  // and RestoreSnapshot then has to take the document in memory back to A.
  store.CommitSnapshot();
  store.current.name = "C";
  store.SetDefault("C");
  store.SaveCurrentProfile();
  store.RestoreSnapshot();
  EXPECT_EQ(store.GetDefaultName(), "A");
  store.LoadCurrentProfile();
  // New with "C" again.
  store.solo = GLevelRecord{};
  store.current.name = "C";
  store.SetDefault("C");
  // The name C was already the default once before the restore. Setting it again must really
  // change the restored document, or the next save would put the blank solo record into A.
  EXPECT_EQ(store.GetDefaultName(), "C");
  store.SaveCurrentProfile();
  GProfileStore& reread = Fresh();
  reread.LoadProfiles();
  EXPECT_EQ(reread.ProfileExists("A"), 1);
  EXPECT_EQ(reread.ProfileExists("C"), 1);
  // LoadCurrentProfile reads the profile of the default, so this selects A for the level check.
  reread.SetDefault("A");
  reread.LoadCurrentProfile();
  EXPECT_EQ(reread.solo.level, 7) << "A was not overwritten by C";
}

TEST_F(ProfileStoreTest, DamagedFileKeepsTheProfilesThatCanBeRead) {
  const std::string whole =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UserProfiles Default=\"B\">\n"
      "    <Profile iProfileName=\"A\" iSoloLevel=\"3\" />\n"
      "    <Profile iProfileName=\"B\" iSoloLevel=\"5\" />\n"
      "    <Profile iProfileName=\"C\" iSoloLevel=\"9\" />\n</UserProfiles>\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> kept;
    int lost;
    const char* defaultName;
    const char* lostDefault;
  };
  // Both offsets fall inside a profile's tag, after its name but before its level. Cutting or
  // inserting there breaks that one element and leaves its neighbours intact.
  const size_t cutInC = whole.find("iSoloLevel=\"9");
  const size_t cutInB = whole.find("iSoloLevel=\"5");
  // Lost counts profiles that were begun but can't be read. Removing the last 8 characters damages
  // just the closing root tag, so all three survive with 0 lost. When B itself is broken the
  // default becomes empty and B is reported as the lost default; no neighbour takes its place. A
  // cut in the root tag comes before any profile, so nothing is found and nothing counted as lost.
  const Case kCases[] = {
      {"truncated in the third profile", whole.substr(0, cutInC), {"A", "B"}, 1, "B", ""},
      {"truncated after the profiles", whole.substr(0, whole.size() - 8), {"A", "B", "C"}, 0, "B", ""},
      {"garbage in the middle", whole.substr(0, cutInC) + "\x01<<&" + whole.substr(cutInC), {"A", "B"}, 1, "B", ""},
      {"garbage in the default's profile", whole.substr(0, cutInB) + "<" + whole.substr(cutInB), {"A", "C"}, 1, "",
       "B"},
      {"cut inside the root tag", whole.substr(0, whole.find("=\"B\"")), {}, 0, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteProfiles(c.text);
    GProfileStore& store = Fresh();
    EXPECT_EQ(store.LoadProfiles(), GProfileStore::kSalvaged);
    EXPECT_EQ(store.GetSalvagedCount(), static_cast<int>(c.kept.size()));
    EXPECT_EQ(store.GetLostCount(), c.lost);
    EXPECT_EQ(store.GetDefaultName(), c.defaultName) << "a default is kept only with its profile";
    EXPECT_EQ(store.GetLostDefault(), c.lostDefault);
    EXPECT_EQ(store.GetDamage().kept, KeptAside::kCopied);
    GArray<GProfileEntry> list;
    store.ListProfiles(list);
    ASSERT_EQ(list.Count(), static_cast<int>(c.kept.size()));
    for (int i = 0; i < list.Count(); ++i)
      EXPECT_EQ(list.At(i)->name, c.kept[static_cast<size_t>(i)].c_str());
    // The copy is read as raw bytes and passed through Scramble to get the plain text back, so
    // this compares the content exactly, control bytes included.
    EXPECT_EQ(app_test::Scramble(TempFolder::Read(folder_.path() / "prof" / "profiles.xml.damaged")), c.text)
        << "the damaged file is kept aside";
    store.LoadCurrentProfile();
    store.SaveCurrentProfile();
    GProfileStore& reread = Fresh();
    EXPECT_EQ(reread.LoadProfiles(), GProfileStore::kLoaded);
    reread.ListProfiles(list);
    // A lower bound: whatever was salvaged has to survive the save that replaces the damaged file.
    EXPECT_GE(list.Count(), static_cast<int>(c.kept.size()));
  }
}

// A byte that is no UTF-8 (a Windows-1252 letter in a hand-edited or damaged
// file) becomes that letter wherever the store reads it, in a load or a
// salvage, in a name and in the default alike; what the store then writes
// is UTF-8 as it declares, and reads back without a second damaged copy.
TEST_F(ProfileStoreTest, AStrayByteBecomesItsLetterAndTheSaveReadsBack) {
  struct Case {
    const char* name;
    std::string text;
    GProfileStore::LoadResult first;
    // The level expected after saving and rereading. It also tells the rows apart: 0 marks the one
    // whose document holds no profile at all.
    int soloLevel;
  };
  // In the first row the default names a player who has no profile element, so the save creates
  // one and the list ends with 1. The other two hold two names that differ in their last byte,
  // 0xEB and 0xE9, which become two different letters.
  const Case kCases[] = {
      {"damaged declaration, unquoted default",
       "<?xml version=\"1.0\" encodin=\"utf-8\" ?>\n<UserProfiles Default=Zo\xeb/>\n", GProfileStore::kLoaded, 0},
      {"declared Latin-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<UserProfiles Default=\"Zo\xeb\">\n"
       "<Profile iProfileName=\"Zo\xeb\" iSoloLevel=\"4\" />\n<Profile iProfileName=\"Zo\xe9\" />\n</UserProfiles>\n",
       GProfileStore::kLoaded, 4},
      {"truncated",
       "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UserProfiles Default=\"Zo\xeb\">\n"
       "<Profile iProfileName=\"Zo\xeb\" iSoloLevel=\"4\" />\n<Profile iProfileName=\"Zo\xe9\" />\n<Prof",
       GProfileStore::kSalvaged, 4},
  };
  const GWideString zoe(u"Zo\u00EB");
  const std::filesystem::path damaged = folder_.path() / "prof" / "profiles.xml.damaged";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(damaged);
    WriteProfiles(c.text);
    GProfileStore& store = Fresh();
    EXPECT_EQ(store.LoadProfiles(), c.first);
    store.LoadCurrentProfile();
    EXPECT_EQ(store.GetDefaultName(), zoe);
    ASSERT_NE(store.SaveCurrentProfile(), 0);
    EXPECT_EQ(store.current.name, zoe);
    const std::string saved = ReadXml(File());
    // ValidUtf8 giving back the same text means nothing in it needed changing.
    EXPECT_EQ(host::ValidUtf8(saved), saved) << saved;
    // The old declaration must not be carried over: a reader that trusted it would take the UTF-8
    // bytes for Latin-1 and garble the names.
    EXPECT_EQ(saved.find("ISO-8859-1"), std::string::npos) << saved;

    GProfileStore& reread = Fresh();
    EXPECT_EQ(reread.LoadProfiles(), GProfileStore::kLoaded);
    // A stray byte alone is not treated as damage, so the rows that load normally leave no copy;
    // the truncated one does, made by the first load and not by this one.
    EXPECT_EQ(std::filesystem::exists(damaged), c.first == GProfileStore::kSalvaged);
    if (std::filesystem::exists(damaged)) {
      EXPECT_EQ(ReadXml(damaged), c.text) << "the first damaged copy is not replaced";
    }
    reread.LoadCurrentProfile();
    EXPECT_EQ(reread.current.name, zoe) << "the player stays the default";
    EXPECT_EQ(reread.solo.level, c.soloLevel);
    GArray<GProfileEntry> list;
    reread.ListProfiles(list);
    EXPECT_EQ(list.Count(), c.soloLevel != 0 ? 2 : 1) << "names that differ in a stray byte stay apart";
  }
}

TEST_F(ProfileStoreTest, ASaveKilledAtAnyStepLeavesThePreviousFile) {
  // A store of its own rather than one from Fresh(): the loop calls Fresh() to reread the file,
  // which would destroy the store that still has to save in the next round.
  GProfileStore store;
  store.SetFolder("prof");
  CreateFirstPlayer(store, "Ann");
  // Raw bytes, so even a rewrite with the same meaning but another layout would be noticed.
  const std::string before = TempFolder::Read(File());
  for (auto step : {w32test::AtomicWriteStep::kCreate, w32test::AtomicWriteStep::kWrite,
                    w32test::AtomicWriteStep::kSync, w32test::AtomicWriteStep::kRename}) {
    SCOPED_TRACE(static_cast<int>(step));
    w32test::FailAtomicWriteAt(step);
    // The change exists in memory alone. As the save fails, the file must still give -1 when it is
    // read again below.
    store.solo.level = 12;
    EXPECT_EQ(store.SaveCurrentProfile(), 0);
    // Switched off at once, so that the injected failure covers this single save and not the steps
    // that follow.
    w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
    EXPECT_EQ(TempFolder::Read(File()), before);
    GProfileStore& reread = Fresh();
    EXPECT_EQ(reread.LoadProfiles(), GProfileStore::kLoaded);
    reread.LoadCurrentProfile();
    EXPECT_EQ(reread.current.name, "Ann");
    EXPECT_EQ(reread.solo.level, -1);
  }
  // The folder must hold exactly the one file. That also rules out a damaged copy, so none of the
  // rereads took the surviving file for a broken one.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / "prof"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"profiles.xml"}) << "no temporary file is left behind";
}

}  // namespace
