#pragma once
// Colour tables for the colour-table draw modes: 256 colours 0x00RRGGBB
// through which 8-bit values are shown. Both builders write entries 0 to 254
// and leave entry 255 as the caller had it.

#include <cstdint>

// From black up to `colour` and on to white; the colour sits at the entry of
// its brightness, the mean of its components (at least 1).
void BuildColourRamp(uint32_t colour, uint32_t table[256]);

// From `colour` (entry 0) up to just short of white (entry 254).
void BuildWhiteRamp(uint32_t colour, uint32_t table[256]);
