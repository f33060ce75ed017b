#pragma once
// The colours that new bubbles may take, with their own random source so that
// two bags seeded alike deal the same colours, and the counter that tells the
// solo rules how many lines to insert: it starts at 1 and grows by one for
// each colour that leaves the bag, shrinking again (not below 1) as colours
// come back.

#include <cstdint>

#include "base/math/GRandom.h"

class GColorBag {
 public:
  static constexpr int kMaxColours = 6;

  GColorBag();

  // Empties the bag, adds each listed colour not yet in it in list order, and
  // sets the counter to 1. Colours outside 0..5 and those past the sixth
  // distinct one are dropped.
  void Fill(int n, const int32_t* colours);
  // A colour of the bag chosen by the random source; 0 from an empty bag.
  int16_t Pick();
  // Takes the colour out (the last one moves into its place) and raises the
  // counter; nothing when it is absent.
  void Remove(int16_t colour);
  // Puts a valid colour back when there is room and it is absent, and lowers
  // the counter, not below 1.
  void Add(int16_t colour);
  static int SameColour(int16_t a, int16_t b) { return a == b ? 1 : 0; }

  bool Contains(int16_t colour) const;
  int16_t GetCount() const { return count; }
  int16_t GetLinesPerInsert() const { return linesPerInsert; }
  void SetSeed(uint32_t seed) { random.SetSeed(seed); }

  GRandom random;
  int16_t linesPerInsert = 1;
  int16_t count = 0;
  int16_t colours[kMaxColours] = {};
};

// Colours of bubbles are 0..5; anything else stands for no colour.
inline bool IsValidColour(int colour) { return colour >= 0 && colour < GColorBag::kMaxColours; }
