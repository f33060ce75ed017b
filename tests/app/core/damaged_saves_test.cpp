// The players' files found damaged at a start, as a player may have them:
// each damage is told once, truthfully, in the log and in the Alert box, and
// the damaged file is kept aside before anything replaces it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/core/GProfileStore.h"
#include "app/core/GTopScores.h"
#include "host/test/w32test_msgbox.h"
#include "host/window/w32keys.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::GameTest;
using app_test::TextControl;

constexpr char kProfiles[] = "profiles.xml";
constexpr char kTopTen[] = "00000000.bin";
// The junk after a good file in the table below.
constexpr size_t kTailBytes = size_t{4} << 20;

std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

class DamagedSavesTest : public GameTest {
 protected:
  std::filesystem::path Saved(const char* name) const { return std::filesystem::path(ProfileFolder()) / name; }

  // Ann at level 3 with a best score of 1520, as a previous run left her.
  void WriteGoodSaves() const {
    std::filesystem::create_directories(ProfileFolder());
    app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UserProfiles Default=\"Ann\">\n"
                       "    <Profile iProfileName=\"Ann\" iSoloLevel=\"3\" iSoloTotalScore=\"1520\" iAvID=\"3\" "
                       "iEgoList10=\"1520;0;0;0;0;0;0;0;0;0\" />\n</UserProfiles>\n");
    GTopScores tables;
    GTopScoreEntry entry;
    entry.Make(1520, "Ann");
    tables.Insert(0, entry);
    tables.Insert(1, entry);
    ASSERT_EQ(tables.Save(0, ProfileFolder().c_str()), 1);
  }

  // The log's error lines that name the file `name`.
  std::vector<std::string> LinesNaming(const char* name) const {
    std::vector<std::string> lines;
    for (const std::string& line : LogErrors())
      if (line.find(name) != std::string::npos) lines.push_back(line);
    return lines;
  }
};

// Five damages of each file: empty, cut in half, random bytes, another
// version's layout, and a good file with megabytes of junk after it. What the
// player is told (the one Alert box), what the log says (one line), what is
// kept on disk (the damaged bytes in "<file>.damaged", before and after the
// exit's saves replace the file), and where the start leads.
TEST_F(DamagedSavesTest, EachDamageIsToldOnceAndTheDamagedFileIsKept) {
  WriteGoodSaves();
  const std::string goodProfiles = quorvel_test::TempFolder::Read(Saved(kProfiles));
  const std::string goodTopTen = quorvel_test::TempFolder::Read(Saved(kTopTen));
  // Another version's top ten: four tables of ten, the counts 4 and 10 at its end.
  std::string fourTables(4 * 10 * GTopScoreEntry::kBytes + 4, '\0');
  fourTables[fourTables.size() - 4] = 4;
  fourTables[fourTables.size() - 2] = 10;
  const std::string kept = "\nThe damaged file is kept as\n";
  struct Row {
    const char* what;
    const char* file;
    std::string bytes;  // as stored
    std::string told;   // the box, less the file's name and its copy's
    std::string logged; // the log's line, likewise
    bool greetsAnn;     // else the start asks for a new player's name
  };
  const Row kRows[] = {
      {"profiles: empty", kProfiles, "", "was empty: no player could be read from it.",
       "The profiles file is empty: no profile could be read", false},
      {"profiles: half", kProfiles, goodProfiles.substr(0, goodProfiles.size() / 2),
       "was damaged. Players read back from it: 0. Players lost: 1.",
       "The profiles file was damaged: 0 profile(s) read back, 1 could not be read (the current player Ann "
       "among them)",
       false},
      {"profiles: random bytes", kProfiles, RandomBytes(4096, 7), "was damaged: no player could be read from it.",
       "The profiles file was damaged: no profile could be read from it", false},
      {"profiles: another version", kProfiles,
       app_test::Scramble("<?xml version=\"2.0\" ?>\n<Players Version=\"2\"><Player Name=\"Ann\" Level=\"3\"/>"
                          "</Players>\n"),
       "was damaged: no player could be read from it.",
       "The profiles file was damaged: no profile could be read from it", false},
      {"profiles: long junk tail", kProfiles, goodProfiles + RandomBytes(kTailBytes, 11),
       "had 4194304 bytes of unknown data after its end. Every player in it was read.",
       "The profiles file has 4194304 bytes after its end, which were not read; every profile in it was read",
       true},
      {"top ten: empty", kTopTen, "", "was empty: no score could be read from it.",
       "The top-ten file is empty: no score could be read", true},
      {"top ten: half", kTopTen, goodTopTen.substr(0, goodTopTen.size() / 2),
       "was cut short: the scores it held could not be read.",
       "The top-ten file is too short (362 of 724 bytes): the scores it held are not read", true},
      {"top ten: random bytes", kTopTen, RandomBytes(4096, 13), "was damaged: the scores it held could not be read.",
       "The top-ten file is damaged: the scores it held are not read", true},
      {"top ten: another version", kTopTen, app_test::Scramble(fourTables, 0),
       "was damaged: the scores it held could not be read.",
       "The top-ten file is damaged: the scores it held are not read", true},
      {"top ten: long junk tail", kTopTen, goodTopTen + RandomBytes(kTailBytes, 17),
       "had 4194304 bytes of unknown data after its end. Its scores were read.",
       "The top-ten file has 4194304 bytes after its end, which were not read; its scores were read", true},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(ProfileFolder());
    WriteGoodSaves();
    const bool profiles = std::string(row.file) == kProfiles;
    const std::string path = Saved(row.file).string();
    const std::string copy = path + ".damaged";
    folder.Write(std::filesystem::relative(path, folder.path()).string(), row.bytes);

    GGameApp* app = Start();
    Frames(2);
    // The profiles are read at the start, the top ten as the preloader
    // shows; a player screen reads the top ten again.
    app->RunCommandNow("cmLoadProfile", "");
    const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u) << (boxes.size() > 1 ? boxes[1].text : "");
    const std::string told = boxes.empty() ? "(no box)" : boxes[0].caption + ": " + boxes[0].text;
    EXPECT_EQ(told, std::string(profiles ? "Alert: The players' file\n" : "Alert: The top-ten file\n") + path + "\n" +
                        row.told + kept + copy);
    EXPECT_EQ(LinesNaming(row.file), std::vector<std::string>{row.logged + "; " + path + " is kept as " + copy});
    EXPECT_TRUE(std::filesystem::exists(copy) && quorvel_test::TempFolder::Read(copy) == row.bytes)
        << "the copy holds the damaged bytes";

    window->GetTopDialog()->OnKeyDown(VK_SPACE);
    if (row.greetsAnn) {
      EXPECT_TRUE(FramesUntilTop("MainMenu"));
      const auto* greeting = window->FindDialogByName("MainMenu") != nullptr
                                 ? dynamic_cast<TextControl*>(Find("MainMenu", "lblProfName"))
                                 : nullptr;
      EXPECT_EQ(greeting != nullptr ? std::string(greeting->text.Narrow()) : "(no menu)", "Hello, Ann !");
      EXPECT_EQ(app->GetProfileStore().solo.level, 3);
      const bool scoresLost = !profiles && row.told.find("Its scores were read") == std::string::npos;
      EXPECT_EQ(app->GetTopScores().GetEntry(1, 0)->GetScore(), scoresLost ? 0u : 1520u);
    } else {
      EXPECT_TRUE(FramesUntilTop("FirstPlayer")) << "no player is left to greet";
    }
    window->OnExit();  // replaces the file
    EXPECT_TRUE(std::filesystem::exists(copy) && quorvel_test::TempFolder::Read(copy) == row.bytes)
        << "the saves left the copy alone";
    if (profiles) {
      GProfileStore reread;
      reread.SetFolder(ProfileFolder().c_str());
      EXPECT_EQ(reread.LoadProfiles(), GProfileStore::kLoaded);
    } else {
      GTopScores reread;
      EXPECT_EQ(reread.LoadChecked(0, ProfileFolder().c_str()), GTopScores::kLoaded);
    }
    EXPECT_EQ(w32test::MessageBoxes().size(), 1u) << "told once";
    StopForARestart();
    w32test::ResetMessageBoxes();
  }
}

}  // namespace
