/*
 * Runs quorvel-ocx in a temporary folder, registers the bytes it writes with
 * RegisterFlashWindowClassEx, and checks the exit statuses for a missing argument and a missing
 * output folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/test/w32test.h"
#include "host/flash/w32flash.h"
#include "tests/TempFolder.h"

namespace {

using quorvel_test::TempFolder;

int RunOcxTool(const std::string& args) {
  const std::string command = std::string(QUORVEL_BINARY_DIR) + "/tools/quorvel-ocx " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  // The shell's wait status is not the exit status itself; -1 covers a run that did not exit
  // normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FlashPlayerTool, WritesAFileTheControlAccepts) {
  TempFolder folder;
  w32test::ResetWindows();
  ASSERT_EQ(RunOcxTool("flash8.ocx"), 0);
  const std::string bytes = TempFolder::Read(folder.path() / "flash8.ocx");
  EXPECT_NE(RegisterFlashWindowClassEx(bytes.data(), static_cast<DWORD>(bytes.size())), FALSE);
  EXPECT_EQ(RunOcxTool(""), 2);
  EXPECT_EQ(RunOcxTool("missing/folder/flash8.ocx"), 1);
  w32test::ResetWindows();
}

}  // namespace
