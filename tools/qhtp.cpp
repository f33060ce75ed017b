// Records the how-to-play demo: a scripted player plays the demo field (the
// default level the game deals without a level record, seed 0) on the game
// core, headless, and its shots are written as the shot log the how-to-play
// screen replays:
//
//   qhtp FIELD.xml OUT.dat
//
// The log is then replayed on a fresh field, as the screen replays it, and
// must meet what the screen's pages wait for: at least 10 shots; a score
// above 0 at the 5th, 7th and 11th score report (one at set-up, one after
// each shot); and at least 200 frames, with a margin, between the 7th and
// the 11th. Exit status: 0 written, 1 failed, 2 wrong arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "host/test/w32test_clock.h"
#include "tools/lib/DemoRecorder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qhtp FIELD.xml OUT.dat\n");
    return 2;
  }
  w32test::UseVirtualClock();
  const std::string text = demo::Record(argv[1]).text;
  const std::vector<std::string> problems = demo::Check(argv[1], text);
  for (const std::string& problem : problems) std::fprintf(stderr, "qhtp: %s\n", problem.c_str());
  if (!problems.empty()) return 1;
  FILE* out = std::fopen(argv[2], "wb");
  bool ok = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "qhtp: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("qhtp: %zu shots\n", text.size() / 10);
  return 0;
}
