/*
 * Checks the host's file functions and their Win32-style counterparts against a real folder tree.
 * A path arrives with either separator and in any letter case and must lead to the name on disk,
 * whether it is being opened, created, renamed, deleted or entered. The temporary folder is also
 * the working folder, so relative names in the tests land inside it. Results are checked through
 * std::filesystem with the exact names, so a wrong spelling cannot be hidden by the lookup under
 * test. Working folder, last error and environment are shared by the whole process, so tests set
 * or clear them where they matter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/files/w32file.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class FileTest : public testing::Test {
 protected:
  quorvel_test::TempFolder folder_;

  // A failed open comes back as a marker text, so a table can list failures in the same column as
  // contents.
  static std::string ReadThrough(const char* path) {
    FILE* file = host::FOpen(path, "rb");
    if (file == nullptr) return "<cannot open>";
    std::string text;
    // The int keeps a byte of 0xFF distinct from EOF; a char could end the text early.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
  }
};

TEST_F(FileTest, ReadingFindsFilesWhateverTheSeparatorsAndCase) {
  folder_.Write("800X600/interface/Skin1/a.xml", "skin");
  folder_.Write("SFX/1.ogg", "sound");
  struct Case {
    const char* path;
    const char* expected;
  } const cases[] = {
      {"800X600/interface/Skin1/a.xml", "skin"},
      {"800x600\\Interface\\skin1\\A.XML", "skin"},
      {"800x600/Interface\\SKIN1/a.xml", "skin"},
      {"sfx\\1.ogg", "sound"},
      {"./Sfx/1.OGG", "sound"},
      {"800x600/Interface/Skin2/a.xml", "<cannot open>"},
      {"SFX/1.ogg/more", "<cannot open>"},
      {"", "<cannot open>"},
  };
  // The last three rows must fail for different reasons: a folder that is not there, a path that
  // goes on below a file, and an empty name.
  for (const Case& c : cases) EXPECT_EQ(ReadThrough(c.path), c.expected) << c.path;
  // The absolute form takes the same lookup: "sfx" has to be matched to "SFX" after the
  // backslashes are understood.
  const std::string absolute = host::ToWindowsPath((folder_.path() / "sfx/1.ogg").string());
  EXPECT_EQ(ReadThrough(absolute.c_str()), "sound");
}

TEST_F(FileTest, AFolderDoesNotOpenAsAFile) {
  fs::create_directory("Data");
  // On Linux the C library's own fopen opens a folder for reading and only the reads fail, so a
  // null here needs an explicit refusal.
  EXPECT_EQ(host::FOpen("Data", "rb"), nullptr);
  EXPECT_EQ(host::FOpen("data", "r"), nullptr);
}

TEST_F(FileTest, WritingResolvesFoldersAndKeepsTheNewName) {
  fs::create_directories("Profiles/Pict");
  // The two folders exist and take their spelling from the disk; the last name matches nothing, so
  // it is created exactly as typed.
  FILE* file = host::FOpen("profiles\\pict\\New.BIN", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("x", file);
  std::fclose(file);
  EXPECT_EQ(quorvel_test::TempFolder::Read("Profiles/Pict/New.BIN"), "x");
  // An existing file in another case is the same file, not a second one.
  file = host::FOpen("PROFILES/PICT/new.bin", "w");
  ASSERT_NE(file, nullptr);
  std::fputs("yy", file);
  std::fclose(file);
  EXPECT_EQ(quorvel_test::TempFolder::Read("Profiles/Pict/New.BIN"), "yy");
  // Counting the entries catches a second file that differs only in case, which reading New.BIN
  // alone might miss.
  EXPECT_EQ(std::distance(fs::directory_iterator("Profiles/Pict"), fs::directory_iterator()), 1);
  // A missing folder is not made.
  EXPECT_EQ(host::FOpen("Missing\\x.bin", "wb"), nullptr);
}

TEST_F(FileTest, SeveralCaseMatchesResolveToTheFirstByByteOrder) {
  // Needs a file system that tells case apart. By byte value "AB" sorts before "aB" and "aB"
  // before "ab", so "Ab", which matches none exactly, becomes "AB". Q exists in none of them and
  // stays as given.
  fs::create_directories("ab/x");
  fs::create_directories("AB/y");
  fs::create_directories("aB/z");
  EXPECT_EQ(host::ResolvePath("Ab\\Q"), "AB/Q");
  EXPECT_EQ(host::ResolvePath("ab\\Q"), "ab/Q");  // an exact component wins
}

TEST_F(FileTest, FileLengthComesFromTheDescriptor) {
  folder_.Write("five.bin", "12345");
  FILE* file = host::FOpen("FIVE.bin", "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(host::FileLength(file), 5);
  std::fclose(file);
  // A null stream gives -1, which cannot be mistaken for the length 0 of an empty file.
  EXPECT_EQ(host::FileLength(nullptr), -1);
}

TEST_F(FileTest, CreateDirectoryReportsWhyItFailed) {
  fs::create_directory("Existing");
  // A plain file blocks a new folder of its name too, with the same error as an existing folder.
  folder_.Write("file", "");
  struct Case {
    const char* path;
    BOOL result;
    DWORD error;
  } const cases[] = {
      {"new", TRUE, ERROR_SUCCESS},
      {"EXISTING\\sub\\", TRUE, ERROR_SUCCESS},
      {"Existing", FALSE, ERROR_ALREADY_EXISTS},
      {"existing", FALSE, ERROR_ALREADY_EXISTS},
      {"FILE", FALSE, ERROR_ALREADY_EXISTS},
      {"missing\\sub", FALSE, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Cleared for each row because a successful call is expected to leave ERROR_SUCCESS; otherwise
    // the error of an earlier row could show through.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateDirectoryA(c.path, nullptr), c.result) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(fs::is_directory("new"));
  // The new folder must land in the existing "Existing", not in a second parent spelled
  // "EXISTING", and the trailing backslash must not matter.
  EXPECT_TRUE(fs::is_directory("Existing/sub"));
}

TEST_F(FileTest, DeleteFileRemovesOneFile) {
  folder_.Write("Dir/Old.txt", "");
  EXPECT_TRUE(DeleteFileA("dir\\old.TXT"));
  EXPECT_FALSE(fs::exists("Dir/Old.txt"));
  // The same call again finds nothing, which shows that the first one removed the file and how a
  // missing one is reported.
  EXPECT_FALSE(DeleteFileA("dir\\old.TXT"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Both names are found as FOpen finds them; a file of the new name is
// replaced, and a missing file leaves everything as it was.
TEST_F(FileTest, RenameFileReplacesTheFileOfTheNewName) {
  folder_.Write("Dir/Old.txt", "old");
  folder_.Write("Dir/Kept.txt", "earlier");
  // The target is resolved as well: "DIR/kept.txt" means the existing Dir/Kept.txt, whose spelling
  // survives while its contents become "old".
  EXPECT_TRUE(host::RenameFile("dir\\old.TXT", "DIR/kept.txt"));
  EXPECT_FALSE(fs::exists("Dir/Old.txt"));
  EXPECT_EQ(quorvel_test::TempFolder::Read("Dir/Kept.txt"), "old");
  EXPECT_TRUE(host::RenameFile("dir/kept.txt", "dir/New.txt"));
  EXPECT_EQ(quorvel_test::TempFolder::Read("Dir/New.txt"), "old") << "a new name is made as given";
  EXPECT_FALSE(host::RenameFile("dir/missing.txt", "dir/New.txt"));
  EXPECT_EQ(quorvel_test::TempFolder::Read("Dir/New.txt"), "old");
}

TEST_F(FileTest, CurrentFolderRoundTripsInBackslashForm) {
  fs::create_directory("Browse");
  const std::string start = host::ToWindowsPath(fs::current_path().string());
  ASSERT_TRUE(SetCurrentDirectoryA("browse"));
  EXPECT_EQ(fs::current_path(), folder_.path() / "Browse");
  char buffer[4096];
  const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
  EXPECT_EQ(std::string(buffer), start + "\\Browse");
  // The returned length leaves out the terminator: the 7 added are the backslash and the six
  // letters of "Browse".
  EXPECT_EQ(length, start.size() + 7);
  // Too small a buffer is left alone and the size needed comes back.
  char small[4] = "abc";
  // The size needed does count the terminator, hence one more than the length returned on success.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), length + 1);
  EXPECT_STREQ(small, "abc");
  // The backslash form that came out must be accepted going in, which also ends the stay in
  // Browse.
  ASSERT_TRUE(SetCurrentDirectoryA(start.c_str()));
  EXPECT_EQ(fs::current_path(), folder_.path());
  EXPECT_FALSE(SetCurrentDirectoryA("nowhere"));
  EXPECT_FALSE(SetCurrentDirectoryA(""));
}

TEST_F(FileTest, ModuleFileNameIsTheProgramInBackslashForm) {
  // A value inherited from the caller's environment would replace the program's real folder in the
  // result.
  unsetenv("QUORVEL_GAME_DIR");
  char buffer[4096];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // Holds only when the test program runs from this place in the build tree.
  const fs::path program = fs::canonical(QUORVEL_BINARY_DIR "/tests/host/test_host");
  EXPECT_EQ(std::string(buffer), host::ToWindowsPath(program.string()));
  EXPECT_EQ(length, program.string().size());
  EXPECT_EQ(host::GameFolder(), program.parent_path().string());

  // The variable replaces the folder but the program's file name stays, and the trailing slash is
  // not doubled: 9 characters of "\srv\game" and 10 of "\test_host" make 19.
  setenv("QUORVEL_GAME_DIR", "/srv/game/", 1);
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 19u);
  EXPECT_STREQ(buffer, "\\srv\\game\\test_host");
  EXPECT_EQ(host::GameFolder(), "/srv/game");

  // Cut to fit and always terminated.
  char small[6];
  SetLastError(ERROR_SUCCESS);
  // Six bytes hold five characters and the terminator. The result is then the buffer's size, not
  // the full length, so the last error is what marks the cut.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_STREQ(small, "\\srv\\");
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Later tests in this process would otherwise see the made-up game folder.
  unsetenv("QUORVEL_GAME_DIR");
}

// The build tree keeps the data beside the programs; an installation keeps it
// at the compiled-in place from the programs' folder, whatever the prefix.
TEST_F(FileTest, TheDataSetIsFoundBesideTheProgramOrWhereItWasInstalled) {
  ASSERT_NE(host::kInstalledDataFolder[0], '\0') << "the build names the installed data folder";
  // The answers are compared as text, so the root must have its links resolved first.
  const fs::path root = fs::canonical(folder_.path());
  const fs::path bin = root / "prefix" / "bin";
  // Nothing exists here yet, so only the weak form can tidy the path, which is taken relative to
  // bin.
  const fs::path installed = fs::weakly_canonical(bin / host::kInstalledDataFolder);
  fs::create_directories(bin);
  EXPECT_EQ(host::DataFolderOf(bin.string()), bin.string()) << "no data set anywhere: the program's folder";

  // A folder named 800x600 is what marks a data set; creating it is the only change since the
  // previous check.
  fs::create_directories(installed / "800x600");
  EXPECT_EQ(host::DataFolderOf(bin.string()), installed.string());
  fs::create_directory_symlink(root / "prefix", root / "link");
  EXPECT_EQ(host::DataFolderOf((root / "link" / "bin").string()), installed.string()) << "made canonical";

  fs::create_directories(bin / "800x600");
  EXPECT_EQ(host::DataFolderOf(bin.string()), bin.string()) << "a data set beside the program comes first";
}

}  // namespace
