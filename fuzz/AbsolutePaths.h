#pragma once
// For a fuzz target that changes the working folder: libFuzzer reads its
// corpus folders and writes what it finds relative to the working folder of
// the moment, so a relative corpus would be read in the target's folder (no
// seeds at all) and a crash written where nobody looks. Called first in
// LLVMFuzzerInitialize, before the folder changes, this makes the paths of
// the command line absolute, and has crashes written to the folder the run
// started in unless an -artifact_prefix says otherwise.

#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

inline void KeepPathsAbsolute(int* argc, char*** argv) {
  static const char* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                           "-merge_control_file=", "-features_dir="};
  const std::string started = std::filesystem::current_path().string() + "/";
  auto absolute = [&](const std::string& path) {
    return path.empty() || path[0] == '/' ? path : started + path;
  };
  // Kept for the whole run: libFuzzer and the target hold on to them.
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  bool prefixed = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (i > 0 && arg[0] != '-') arg = absolute(arg);
    for (const char* flag : kPathFlags) {
      const std::string name = flag;
      if (arg.compare(0, name.size(), name) != 0) continue;
      arg = name + absolute(arg.substr(name.size()));
      prefixed |= name == "-artifact_prefix=";
    }
    args.push_back(arg);
  }
  if (!prefixed) args.push_back("-artifact_prefix=" + started);
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
}

}  // namespace fuzz
