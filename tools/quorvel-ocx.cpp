// Makes the Flash player file of the installation:
//
//   quorvel-ocx PATH      writes the player file ("flash8.ocx") to PATH
//
// No Flash player exists here; the game's Flash control stand-in accepts this
// small marker file in its place and refuses anything else. Exit status: 0
// done, 1 the file cannot be written, 2 wrong arguments.
#include <cstdio>

#include "host/core/Closers.h"
#include "host/flash/w32flash.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvel-ocx PATH\n");
    return 2;
  }
  host::UniqueFile file(std::fopen(argv[1], "wb"));
  bool ok = file != nullptr && std::fprintf(file.get(), "%s\n", kFlashPlayerMarker) > 0;
  if (!host::CloseFile(file)) ok = false;
  if (!ok) std::fprintf(stderr, "quorvel-ocx: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
