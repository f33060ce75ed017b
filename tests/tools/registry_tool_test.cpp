/*
 * Checks the quorvel-reg tool against the registry functions the game links, with both working on
 * one store in a temporary folder. The test creates a key through the tool, writes values through
 * the API and reads them back through the tool, so each side must understand what the other
 * stored.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/files/w32registry.h"
#include "tests/TempFolder.h"

namespace {

using quorvel_test::TempFolder;

class RegistryTool : public testing::Test {
 protected:
  // Set before each test and inherited by the tool's process, so the tool and the direct calls use
  // the same fresh store.
  void SetUp() override { setenv("QUORVEL_REGISTRY_DIR", (folder_.path() / "config").c_str(), 1); }

  // Runs the tool with `args`; its output lands in "out.txt".
  static int Run(const std::string& args) {
    std::string command =
        std::string(QUORVEL_BINARY_DIR) + "/tools/quorvel-reg " + args + " >out.txt 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempFolder folder_;
};

TEST_F(RegistryTool, CreatesTheKeyTheGameOnlyOpens) {
  HKEY key = nullptr;
  const char* path = "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\";
  // Opening must fail first, which shows that the open after the tool's run succeeds because of
  // the tool.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(Run("create HKLM 'SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\'"), 0);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);

  // The closing zero is part of the data, so the tool prints five bytes in hex.
  const BYTE able[] = {'T', 'r', 'u', 'e', 0};
  ASSERT_EQ(RegSetValueExA(key, "ScreenSaverIsAble", 0, REG_BINARY, able, sizeof able), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "app_path", 0, REG_SZ, reinterpret_cast<const BYTE*>("\\opt\\q\\"), 7),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // The path works with or without its last backslash, and the values read below show that a
  // second create keeps them.
  EXPECT_EQ(Run("create HKLM 'SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver'"), 0);  // again: nothing changes
  EXPECT_EQ(Run("get HKLM 'SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver' app_path"), 0);
  EXPECT_EQ(TempFolder::Read("out.txt"), "\\opt\\q\\\n");
  EXPECT_EQ(Run("get HKLM 'SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver' ScreenSaverIsAble"), 0);
  EXPECT_EQ(TempFolder::Read("out.txt"), "54 72 75 65 00\n");
}

// Exit code 1 is for a well-formed request that fails, 2 for an unknown root or command.
TEST_F(RegistryTool, RefusesWhatItCannotDo) {
  EXPECT_EQ(Run("get HKLM 'SOFTWARE\\Missing' x"), 1);
  EXPECT_EQ(Run("create HKLM 'HARDWARE\\Mine'"), 1);
  EXPECT_EQ(Run("create HKXX 'SOFTWARE'"), 2);
  EXPECT_EQ(Run("remove HKLM 'SOFTWARE'"), 2);
}

}  // namespace
