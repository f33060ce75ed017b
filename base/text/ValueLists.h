#pragma once
// Lists of numbers written as text, like "1,2,3" or "[1, 2, 3]": the forms
// the data files and the profiles file keep them in.

#include <cstdint>

#include "base/containers/GArray.h"

// Splits `text` at every run of the separator characters, skipping empty
// pieces, and appends each piece read by ParseDecimal to the list. The text is
// left as it is and nothing is kept between calls, so parses may nest.
void ParseIntList(const char* text, GArray<int32_t>& list, const char* separators);

// The same with each piece read by atof.
void ParseFloatList(const char* text, GArray<float>& list, const char* separators);
