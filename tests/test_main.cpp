// Entry of every test program: runs headless whatever the environment says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("QUORVEL_HEADLESS", "1", 0);
  // Logs written outside a game folder go to the user's state folder: here
  // one of the test program's own, removed at the end.
  std::string state = (std::filesystem::temp_directory_path() / "quorvel-state-XXXXXX").string();
  const bool own_state = mkdtemp(state.data()) != nullptr;
  if (own_state) setenv("XDG_STATE_HOME", state.c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  if (own_state) std::filesystem::remove_all(state, ignored);
  return result;
}
