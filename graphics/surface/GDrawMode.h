#pragma once
// The engine's numbered codes: draw modes (which are also image types), the
// record types of the packed bitmap files, and the alignments of sprites and
// text. Code compares these codes only through the names and predicates
// here.

#include <cstdint>

// Draw modes: the value of a sprite's draw-mode byte and, for the same
// numbers, of an image's type byte (the mode a sprite uses when it asks for
// its image's own type). Modes 4, 5, 9 and 11, and values above 21, draw
// nothing.
enum GDrawMode : uint8_t {
  dmOpaque = 0,
  dmColourKey = 1,
  dmPlane = 2,
  dmPlaneAlpha = 3,
  dmImageType = 6,
  dmAlpha = 7,
  dmColourKeyAlpha = 8,
  dmTablePlaneAlpha = 10,
  dmTablePlane = 12,
  dmLighten = 13,
  dmDarken = 14,
  dmSelfDrawn = 15,
  dmIndexed = 16,
  dmIndexedAlpha = 17,
  dmIndexedColourKey = 18,
  dmIndexedColourKeyAlpha = 19,
  dmIndexedPlane = 20,
  dmIndexedPlaneAlpha = 21,
};

// Image types, by the blocks an image of the type holds.

// An image of type dmDarken is a plane alone, without a pixel block.
constexpr bool IsPlaneOnlyType(uint8_t type) { return type == dmDarken; }
// Pixels as palette indexes, one byte each, after the palette header.
constexpr bool IsIndexedType(uint8_t type) { return type >= dmIndexed; }
// 8-bit values read through a colour table (modes 10 and 12).
constexpr bool UsesColourTable(uint8_t type) { return type == dmTablePlaneAlpha || type == dmTablePlane; }
// 24-bit colours blended by a plane: dmPlane, dmPlaneAlpha and the two
// types after them, which draw nothing but are made with a plane.
constexpr bool IsPlaneBlendType(uint8_t type) { return type >= dmPlane && type <= dmPlaneAlpha + 2; }
// Types that GImage makes with a plane of their own when none is given.
constexpr bool IsMadeWithPlane(uint8_t type) {
  return IsPlaneBlendType(type) || type == dmDarken || type == dmIndexedPlane || type == dmIndexedPlaneAlpha;
}
// Types whose pixel block holds 24-bit colours: neither indexed nor colour
// table values nor a plane alone.
constexpr bool HasColourPixels(uint8_t type) {
  return !IsIndexedType(type) && !UsesColourTable(type) && !IsPlaneOnlyType(type);
}

// Record types of the packed bitmap files beyond the image types: a JPEG
// payload, decoded when loaded into an image of type dmOpaque, or of type
// dmPlane with the plane from the following record.
enum GPackedRecordType : uint8_t {
  rtJpeg = 22,
  rtJpegPlane = 23,
};

constexpr bool IsJpegRecord(uint8_t type) { return type == rtJpeg || type == rtJpegPlane; }
// Records whose image takes its plane from the record after it.
constexpr bool NeedsPlaneRecord(uint8_t type) {
  return type == dmPlane || type == dmTablePlane || type == dmIndexedPlane;
}

// Where a sprite's position or a text's pen lies on what it places. The two
// read the position differently, one pixel apart on the right and bottom
// edges: a sprite's position is a pixel of its image (right-aligned, the
// image's last column is x), while a text's pen is the edge between two
// pixels (right-aligned, the line ends just left of the pen, and
// left-aligned it starts on it). alJustified is for text only,
// alBottomCentre for sprites only; other values place nothing.
enum GAlignment : uint8_t {
  alLeftTop = 0,
  alCentre = 1,
  alRightTop = 2,
  alLeftBottom = 3,
  alRightBottom = 4,
  alJustified = 5,
  alBottomCentre = 7,
};
