// qcheck on copies of the built game folder from which one thing was taken:
// an image, a dictionary row, a particle script, a music file. Each profile
// that needs the thing fails and names it; the others still pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/Scrambling.h"
#include "tests/TempFolder.h"
#include "tests/data/DataTree.h"

namespace {

namespace fs = std::filesystem;
using data_test::GameDir;

struct QcheckRun {
  int status;
  std::string output;
};

QcheckRun Qcheck(const fs::path& tree, const std::string& profile) {
  const std::string command = std::string(QUORVEL_BINARY_DIR) + "/tools/qcheck " + tree.string() + " " +
                              profile + " " + QUORVEL_QCHECK_WITHOUT + " >qcheck.txt 2>&1";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, quorvel_test::TempFolder::Read("qcheck.txt")};
}

// The data of the game folder (not the programs and build files beside it)
// copied to `to`.
void CopyData(const fs::path& to) {
  for (const char* part : {"800x600", "SFX", "MUSIC", "flash8.ocx"}) {
    if (fs::exists(GameDir() / part)) fs::copy(GameDir() / part, to / part, fs::copy_options::recursive);
  }
}

std::string ReadFile(const fs::path& path) { return quorvel_test::TempFolder::Read(path); }
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Unscrambled(std::string bytes) {
  UnscrambleBytes(bytes.data(), nullptr, bytes.size(), 219);
  return bytes;
}

// Renames the packed image `name` in the folder's data files, as if it had
// never been packed.
bool HideImage(const fs::path& folder, const std::string& name) {
  for (int f = 0; fs::exists(folder / ("bmdt" + std::to_string(f) + ".bin")); ++f) {
    const fs::path file = folder / ("bmdt" + std::to_string(f) + ".bin");
    std::string bytes = ReadFile(file);
    const size_t at = bytes.find(name + std::string(1, '\0'));
    if (at == std::string::npos) continue;
    bytes[at] = '#';
    WriteFile(file, bytes);
    return true;
  }
  return false;
}

// Drops the dictionary row of `key`.
bool DropRow(const fs::path& dict, const std::string& key) {
  std::string text = Unscrambled(ReadFile(dict));
  const size_t at = text.find("<Row Key=\"" + key + "\"");
  if (at == std::string::npos) return false;
  text.erase(at, text.find("/>", at) + 2 - at);
  WriteFile(dict, Unscrambled(text));
  return true;
}

// The first track of the music folder, or an empty path.
fs::path FirstTrack(const fs::path& tree) {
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

TEST(DataQcheck, EachProfileFailsOnWhatItNeeds) {
  const struct Case {
    const char* what;
    std::function<bool(const fs::path&)> remove;  // false: not in this tree
    const char* message;                          // in qcheck's report
    bool bootFails, fullFails;
  } cases[] = {
      {"the image of a font",
       [](const fs::path& t) { return HideImage(t / "800x600/Interface/common_skin", "FntGauge"); },
       "alert: Cannot find bitmap FntGauge", true, true},
      {"the cursor", [](const fs::path& t) { return HideImage(t / "800x600/Interface/Skin1", "CURSOR"); },
       "names the image CURSOR, which no folder of the skin holds", true, true},
      {"an avatar of the third skin",
       [](const fs::path& t) { return HideImage(t / "800x600/Interface/Skin3", "AVATARS"); },
       "names the image AVATARS", false, true},
      {"a dictionary row",
       [](const fs::path& t) { return DropRow(t / "800x600/Interface/Skin1/Dict.xml", "HTPText2"); },
       "Skin1/Dict.xml: has no row for HTPText2", true, true},
      {"a dictionary row of the second skin",
       [](const fs::path& t) { return DropRow(t / "800x600/Interface/Skin2/Dict.xml", "lblHello"); },
       "Skin2/Dict.xml: has no row for lblHello", false, true},
      {"a particle script",
       [](const fs::path& t) {
         return fs::remove(t / "800x600/Interface/Skin1/Particles/scrpt/ptclfx_19.prt");
       },
       "Skin1/Particles/scrpt/ptclfx_19.prt: missing", true, true},
      {"a particle script of the third skin",
       [](const fs::path& t) {
         return fs::remove(t / "800x600/Interface/Skin3/Particles/scrpt/ptclfx_13.prt");
       },
       "Skin3/Particles/scrpt/ptclfx_13.prt: missing", false, true},
      {"a music file", [](const fs::path& t) { return !FirstTrack(t).empty() && fs::remove(FirstTrack(t)); },
       ".ogg: missing", false, true},
  };
  int applied = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quorvel_test::TempFolder temp;
    const fs::path tree = temp.path() / "game";
    fs::create_directory(tree);
    CopyData(tree);
    if (!c.remove(tree)) {
      std::printf("not in this tree yet: %s\n", c.what);
      continue;
    }
    ++applied;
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
  EXPECT_GE(applied, 5) << "the tree lacks the fonts, dictionaries or particle scripts";
}

TEST(DataQcheck, NamesItsArgumentsWhenWrong) {
  quorvel_test::TempFolder temp;
  EXPECT_EQ(Qcheck(GameDir(), "fast").status, 2);
  EXPECT_EQ(Qcheck(temp.path() / "nowhere", "boot").status, 1);
}

}  // namespace
