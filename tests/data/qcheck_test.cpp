// qcheck on copies of the built game folder from which one thing was taken:
// an image, a dictionary row, a particle script, a music file. Each profile
// that needs the thing fails and names it; the others still pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "base/data/Scrambling.h"
#include "tests/TempFolder.h"
#include "tests/data/DataTree.h"

namespace {

namespace fs = std::filesystem;
using data_test::GameDir;

// One finished run of the checker: its exit code and all it printed. The output is held as a
// string because the next run overwrites the file it came from, so two runs can be compared side
// by side.
struct QcheckRun {
  int status;
  std::string output;
};

// Runs the checker through the shell and waits for it. Both output streams go to qcheck.txt in the
// current directory, which each run truncates, so the text is read back before returning.
// QUORVEL_QCHECK_WITHOUT adds the build's own options to every run made here.
QcheckRun Qcheck(const fs::path& tree, const std::string& profile) {
  const std::string command = std::string(QUORVEL_BINARY_DIR) + "/tools/qcheck " + tree.string() + " " +
                              profile + " " + QUORVEL_QCHECK_WITHOUT + " >qcheck.txt 2>&1";
  const int status = std::system(command.c_str());
  // A run that did not exit normally gives -1, which matches none of the codes 0, 1 and 2 that the
  // tests expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, quorvel_test::TempFolder::Read("qcheck.txt")};
}

// The data of the game folder (not the programs and build files beside it)
// copied to `to`.
void CopyData(const fs::path& to) {
  // Parts absent from the built folder are passed over, so a partly built data set can still be
  // copied. The folder `to` must exist already, since copying a part creates only that part's own
  // folder.
  for (const char* part : {"800x600", "SFX", "MUSIC", "flash8.ocx"}) {
    if (fs::exists(GameDir() / part)) fs::copy(GameDir() / part, to / part, fs::copy_options::recursive);
  }
}

std::string ReadFile(const fs::path& path) { return quorvel_test::TempFolder::Read(path); }
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Works on its own copy of the bytes and serves both directions: callers pass file contents
// through it to get text, and pass the edited text through it again before writing. Both
// directions must use the same key value, 219.
std::string Unscrambled(std::string bytes) {
  UnscrambleBytes(bytes.data(), nullptr, bytes.size(), 219);
  return bytes;
}

// Renames the packed image `name` in the folder's data files, as if it had
// never been packed.
bool HideImage(const fs::path& folder, const std::string& name) {
  // The data files are numbered from 0 without gaps, so the search ends at the first number that
  // has no file.
  for (int f = 0; fs::exists(folder / ("bmdt" + std::to_string(f) + ".bin")); ++f) {
    const fs::path file = folder / ("bmdt" + std::to_string(f) + ".bin");
    std::string bytes = ReadFile(file);
    // The terminating zero is part of the search, so that looking for CURSOR does not stop at a
    // longer name such as CURSOR2.
    const size_t at = bytes.find(name + std::string(1, '\0'));
    if (at == std::string::npos) continue;
    // Overwriting one character, CURSOR becoming #URSOR, keeps the file's length, so everything
    // stored behind the name stays at its offset.
    bytes[at] = '#';
    WriteFile(file, bytes);
    return true;
  }
  return false;
}

// Drops the dictionary row of `key`.
bool DropRow(const fs::path& dict, const std::string& key) {
  std::string text = Unscrambled(ReadFile(dict));
  // The closing quote belongs to the pattern: without it, HTPText2 would also match a row keyed
  // HTPText20.
  const size_t at = text.find("<Row Key=\"" + key + "\"");
  if (at == std::string::npos) return false;
  // The row must close itself with "/>". With the row at 100 and its "/>" at 140, the count is 140
  // + 2 - 100 = 42, which takes the two closing characters along.
  text.erase(at, text.find("/>", at) + 2 - at);
  WriteFile(dict, Unscrambled(text));
  return true;
}

// Replaces the first `from` in a scrambled dialog file of the tree.
bool EditDialog(const fs::path& file, const std::string& from, const std::string& to) {
  if (!fs::exists(file)) return false;
  std::string text = Unscrambled(ReadFile(file));
  const size_t at = text.find(from);
  // False tells the caller that nothing was changed, so a test cannot go on with an untouched tree
  // as if it had been damaged.
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  WriteFile(file, Unscrambled(text));
  return true;
}

// The first track of the music folder, or an empty path.
fs::path FirstTrack(const fs::path& tree) {
  // The listed names are joined to `tree`, so the result points into the copy and the built folder
  // is left alone.
  const auto tracks = data_test::FilesOf("MUSIC", {".ogg"});
  return tracks.empty() ? fs::path() : tree / tracks.front();
}

TEST(DataQcheck, BuiltTreePassesBothProfiles) {
  quorvel_test::TempFolder temp;
  for (const char* profile : {"boot", "full"}) {
    const QcheckRun run = Qcheck(GameDir(), profile);
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

// One way to damage a copied tree and what the checker must then say. `id` becomes part of the
// test name, while `what` is the wording for people. `message` is looked for only in the reports
// of the profiles marked as failing.
struct Removal {
  const char* id;
  const char* what;
  bool (*remove)(const fs::path& tree);  // false: not in this tree
  bool always;                           // a part every tree holds: it must be found
  const char* message;                   // in qcheck's report
  bool bootFails, fullFails;
};

// The rows that fail the boot profile all touch common_skin or Skin1, but the reverse does not
// hold: the demo in common_skin and the top-ten screen of Skin1 fail only the full profile. The
// lambdas capture nothing, which is what lets them convert to the plain function pointer in
// Removal.
const Removal kRemovals[] = {
    {"FontImage", "the image of a font",
     [](const fs::path& t) { return HideImage(t / "800x600/Interface/common_skin", "FntGauge"); }, true,
     "alert: Cannot find bitmap FntGauge", true, true},
    {"Cursor", "the cursor",
     [](const fs::path& t) { return HideImage(t / "800x600/Interface/Skin1", "CURSOR"); }, false,
     "names the image CURSOR, which no folder of the skin holds", true, true},
    {"Avatar", "the avatars of the third skin",
     [](const fs::path& t) { return HideImage(t / "800x600/Interface/Skin3", "AVATARS"); }, false,
     "names the image AVATARS", false, true},
    {"DictionaryRow", "a dictionary row",
     [](const fs::path& t) { return DropRow(t / "800x600/Interface/Skin1/Dict.xml", "HTPText2"); }, true,
     "Skin1/Dict.xml: has no row for HTPText2", true, true},
    {"DictionaryRowSkin2", "a dictionary row of the second skin",
     [](const fs::path& t) { return DropRow(t / "800x600/Interface/Skin2/Dict.xml", "lblHello"); }, true,
     "Skin2/Dict.xml: has no row for lblHello", false, true},
    {"ParticleScript", "a particle script",
     [](const fs::path& t) {
       // fs::remove returns false when there was no such file, which is just what `remove` has to
       // report.
       return fs::remove(t / "800x600/Interface/Skin1/Particles/scrpt/ptclfx_19.prt");
     },
     true, "Skin1/Particles/scrpt/ptclfx_19.prt: missing", true, true},
    {"ParticleScriptSkin3", "a particle script of the third skin",
     [](const fs::path& t) {
       return fs::remove(t / "800x600/Interface/Skin3/Particles/scrpt/ptclfx_13.prt");
     },
     true, "Skin3/Particles/scrpt/ptclfx_13.prt: missing", false, true},
    {"HowToPlayDemo", "the how-to-play demo",
     [](const fs::path& t) { return fs::remove(t / "800x600/Interface/common_skin/htp.dat"); }, true,
     "common_skin/htp.dat: missing", false, true},
    {"BannerButton", "a banner button of the duel screen",
     [](const fs::path& t) {
       return EditDialog(t / "800x600/Interface/Skin2/main_form_duel.xml", "Name=\"BanerBtn2\"",
                         "Name=\"Banner2\"");
     },
     true, "Skin2/main_form_duel.xml: has no control BanerBtn2, which the screen needs", false, true},
    {"ListenerOfAScreen", "the listener of the top-ten screen",
     [](const fs::path& t) {
       // The listener is renamed, not deleted, so the expected message quotes the new name.
       return EditDialog(t / "800x600/Interface/Skin1/top_scores.xml", "GTop10WndControlListener",
                         "GTop10WndListener");
     },
     true, "Skin1/top_scores.xml: names the listener GTop10WndListener, which the game cannot make", false,
     true},
    {"StateOfAScreen", "the normal state of the login screen",
     [](const fs::path& t) {
       return EditDialog(t / "800x600/Interface/Skin3/login.xml", "StateNormal=\"GLoginNormalState\"",
                         "StateNormal=\"GDialogNormalState\"");
     },
     true, "Skin3/login.xml: its normal state is \"GDialogNormalState\", not GLoginNormalState", false, true},
    {"LoginOpener", "what opens the login screen",
     [](const fs::path& t) {
       bool edited = true;
       for (int skin = 1; skin <= 3; ++skin) {
         // EditDialog stands left of && so that it runs for each skin even after an earlier one
         // returned false. The result is true only if all three dialogs were edited.
         edited = EditDialog(t / ("800x600/Interface/Skin" + std::to_string(skin) + "/main_form_duel.xml"),
                             "cmShowDialog(login.xml)", "cmCloseTop") &&
                  edited;
       }
       return edited;
     },
     true, "Skin1/login.xml: nothing opens it", false, true},
    {"MusicFile", "a music file",
     [](const fs::path& t) { return !FirstTrack(t).empty() && fs::remove(FirstTrack(t)); }, false,
     ".ogg: missing", false, true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Removal.
// Without it a failing case would show the struct as raw bytes.
void PrintTo(const Removal& removal, std::ostream* out) { *out << removal.what; }

class DataQcheckRemoval : public testing::TestWithParam<Removal> {};

// Each profile that needs what was taken fails and names it; the others
// still pass.
TEST_P(DataQcheckRemoval, FailsWhereItIsNeeded) {
  const Removal& c = GetParam();
  quorvel_test::TempFolder temp;
  const fs::path tree = temp.path() / "game";
  fs::create_directory(tree);
  CopyData(tree);
  if (!c.remove(tree)) {
    // When the part must be present, this assertion fails and leaves the test, so the skip below
    // is reached only for optional parts.
    ASSERT_FALSE(c.always) << c.what << " is not in the built tree";
    GTEST_SKIP() << c.what << ": that part of the data set is not built yet";
  }
  // The boot report is already in memory when the second run overwrites qcheck.txt.
  const QcheckRun boot = Qcheck(tree, "boot"), full = Qcheck(tree, "full");
  EXPECT_EQ(boot.status, c.bootFails ? 1 : 0) << boot.output;
  EXPECT_EQ(full.status, c.fullFails ? 1 : 0) << full.output;
  if (c.bootFails) {
    EXPECT_NE(boot.output.find(c.message), std::string::npos) << boot.output;
  }
  if (c.fullFails) {
    EXPECT_NE(full.output.find(c.message), std::string::npos) << full.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DataQcheckRemoval, testing::ValuesIn(kRemovals),
                         [](const testing::TestParamInfo<Removal>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs each name to be unique, so `id` is used instead of `what`,
                           // which contains blanks.
                           return std::string(info.param.id);
                         });

// Dialog faults, each in the first menu of a copy of the tree, are reported
// with the dialog's file; a sound dialog draws no report on itself.
TEST(DataQcheck, FindsTheFaultsOfADialog) {
  std::string without = QUORVEL_QCHECK_WITHOUT;
  const size_t dialogs = without.find("--without dialogs");
  // 17 is the length of "--without dialogs". Cutting it out keeps the dialog checks on even where
  // the build's options turn them off.
  if (dialogs != std::string::npos) without.erase(dialogs, 17);
  const std::string good =
      "<Control Type=\"BUTTON\" Name=\"btnQuit\" OnClick=\"cmCloseTop;cmShowMainMenu(main_menu.xml)\">"
      "<Animator Class=\"GStBmpFontButtonAnimator\" Fontname=\"FntButton\" Caption=\"lblHello\"/></Control>"
      "<Control Type=\"TEXT LABEL\" Name=\"lblTitle\"><Animator Class=\"GStTtfTextLabelAnimator\" "
      "Fontname=\"800x600/Interface/common_skin/ttf/DejaVuSans-Bold.ttf\" Caption=\"~Quorvel\"/></Control>";
  // Each case supplies only the controls; the loop wraps them in a Dialog element. `fault` labels
  // the case in a failure.
  const struct {
    const char* fault;
    std::string controls;
    const char* message;  // empty: no report on the dialog
  } cases[] = {
      {"none", good, ""},
      {"a blank after a separator", "<Control Type=\"BUTTON\" Name=\"b\" OnClick=\"cmCloseTop; cmClose\"/>",
       "malformed command \" cmClose\" in \"cmCloseTop; cmClose\""},
      {"empty parentheses", "<Control Type=\"BUTTON\" Name=\"b\" OnClick=\"cmReflectProfile()\"/>",
       "malformed command \"cmReflectProfile()\""},
      {"a caption without a row",
       "<Control Type=\"BUTTON\" Name=\"b\"><Animator Class=\"GStBmpFontButtonAnimator\" "
       "Fontname=\"FntButton\" "
       "Caption=\"btnNoSuchRow\"/></Control>",
       "caption btnNoSuchRow has no dictionary row"},
      {"an unknown bitmap font",
       "<Control Type=\"TEXT LABEL\" Name=\"l\"><Animator Class=\"GStBmpTextLabelAnimator\" "
       "Fontname=\"FntNone\" "
       "Caption=\"~x\"/></Control>",
       "bitmap font FntNone is not in fonts.xml"},
      {"a missing TrueType face",
       "<Control Type=\"TEXT LABEL\" Name=\"l\"><Animator Class=\"GStTtfTextLabelAnimator\" "
       "Fontname=\"nope.ttf\" "
       "Caption=\"~x\"/></Control>",
       "TrueType face nope.ttf is missing"},
      {"a text label with the default look",
       "<Control Type=\"TEXT LABEL\" Name=\"l\"><Animator Caption=\"~x\"/></Control>",
       "a TEXT LABEL needs a TrueType or bitmap-font look"},
      {"a broken run of controls",
       "<Control Type=\"BUTTON\" Name=\"a\"/><Listeners/><Control Type=\"BUTTON\" Name=\"b\"/>",
       "Control elements are not one run"},
      {"a command opening a missing dialog",
       "<Control Type=\"BUTTON\" Name=\"b\" OnClick=\"cmShowDialog(nosuch.xml)\"/>",
       "Skin1/nosuch.xml: missing, opened by a command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Every case gets a fresh copy, so no fault carries over to the next.
    quorvel_test::TempFolder temp;
    const fs::path tree = temp.path() / "game";
    fs::create_directory(tree);
    CopyData(tree);
    const std::string dialog =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Dialog Name=\"MainMenu\">" + c.controls + "</Dialog>\n";
    WriteFile(tree / "800x600/Interface/Skin1/main_menu.xml", Unscrambled(dialog));
    // The command is built here because Qcheck would append the unshortened options. The exit
    // status is ignored: only the lines picked out below decide, so reports on other files do not
    // disturb a case.
    const std::string command = std::string(QUORVEL_BINARY_DIR) + "/tools/qcheck " + tree.string() +
                                " boot " + without + " >qcheck.txt 2>&1";
    std::system(command.c_str());
    const std::string output = quorvel_test::TempFolder::Read("qcheck.txt");
    std::string own;  // the report's lines on the menu and on what it opens
    for (size_t at = 0, end; at < output.size(); at = end + 1) {
      // A last line without a newline ends at the size of the text. For "a\nbc" the lines are 0 to
      // 1 and 2 to 4, then `at` becomes 5 and the loop stops.
      end = std::min(output.find('\n', at), output.size());
      const std::string line = output.substr(at, end - at);
      // The second test is needed for the missing dialog, whose report starts with
      // Skin1/nosuch.xml and not with the menu's own path.
      if (line.find("Skin1/main_menu.xml") != std::string::npos ||
          line.find("opened by") != std::string::npos)
        own += line + "\n";
    }
    if (*c.message == '\0') {
      EXPECT_EQ(own, "");
    } else {
      EXPECT_NE(own.find(c.message), std::string::npos) << output;
    }
  }
}

// An unknown profile is a wrong call and exits with 2, while a game folder that does not exist
// counts as a failed check and exits with 1.
TEST(DataQcheck, NamesItsArgumentsWhenWrong) {
  quorvel_test::TempFolder temp;
  EXPECT_EQ(Qcheck(GameDir(), "fast").status, 2);
  EXPECT_EQ(Qcheck(temp.path() / "nowhere", "boot").status, 1);
}

}  // namespace
