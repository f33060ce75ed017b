#pragma once
// Rows of 24-bit DIB pixels (blue, green, red) widened to the window
// picture's 32-bit pixels (blue, green, red, 255): the copy of every frame's
// changed rectangle to the window. There is a plain build for every
// processor and vector builds for those that run them; all give the same
// bytes, read exactly 3 * w bytes and write exactly 4 * w.

#include <cstdint>
#include <vector>

namespace host {

struct RowWidening {
  void (*widen)(const uint8_t* src, uint8_t* dst, int w);
  const char* name;
};

// Every build this processor runs, the plain one first.
std::vector<RowWidening> RowWidenings();

// The fastest of them, chosen when the program is loaded.
const RowWidening& BestRowWidening();

}  // namespace host
