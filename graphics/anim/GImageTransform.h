#pragma once
// Rotation and scaling of one image into another with bilinear sampling.
//
// A transform is set up once from the source's size, an angle in degrees and
// the scales; it then holds the bounding box of the result in the source's
// coordinates and the 16.16 steps that walk the source while a destination is
// filled row by row. Only the set-up uses floats: the walk adds integer steps
// and samples with 8-bit fractions, so every result is exact and repeatable.
//
// A destination pixel samples the four source pixels from (iu, iv) and is
// inside only when iu < width - 1 and iv < height - 1; pixels whose sample
// falls on the source's last row or column, or outside it, get the
// resampler's outside value.

#include <cstdint>

#include "base/math/GVector2f.h"
#include "graphics/surface/GImage.h"
#include "platform/core/GRect.h"

class GBitmapStore;

struct GImageTransform {
  // Width and height of the result: right - left and bottom - top.
  int GetWidth() const { return bounds.right - bounds.left; }
  int GetHeight() const { return bounds.bottom - bounds.top; }

  GRect bounds;      // of the result, in the source's coordinates
  GVector2f centre;  // pivot of the rotation and scaling, in source pixels
  float angle = 0.0f;
  float scale = 1.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float inverseScaleX = 1.0f;  // 1 / (scale * scaleX)
  float inverseScaleY = 1.0f;  // 1 / (scale * scaleY)
  int reverseAngle = 360;      // 360 - the integer part of angle
  // Destination-to-source steps, 16.16: along a destination row the source
  // position moves by (cosStepX, sinStepY), from one row to the next by
  // (-sinStepX, cosStepY).
  int32_t cosStepX = 65536;
  int32_t cosStepY = 65536;
  int32_t sinStepX = 0;
  int32_t sinStepY = 0;
};

// Sets the transform up for a source of w x h turned by `angle` degrees
// (counter-clockwise on the screen; only the integer part turns) and scaled
// by scale * scaleX and scale * scaleY about the pivot (the image centre when
// null). The angle is kept in 0 to 360 with 360 itself allowed. Returns 0 when
// a scale is 0.01 or less (or not a number) or when the result would not fit
// a 16-bit rectangle: the angle and scales are then stored but the steps,
// pivot and bounds keep their previous set-up.
int RotateScaleTransform(GImageTransform& transform, int w, int h, float angle, float scale, float scaleX,
                         float scaleY, const GVector2f* pivot);
// RotateScaleTransform with angle 0.
int ScaleTransform(GImageTransform& transform, int w, int h, float scale, float scaleX, float scaleY,
                   const GVector2f* pivot);
// Scales a w x h source to targetWidth x targetHeight about its centre.
// Returns 0 for a source or target size of 0 or less.
int FitTransform(GImageTransform& transform, int w, int h, int targetWidth, int targetHeight);

// Turns p by `degrees` (whole degrees from the float sine table) after
// scaling it by (sx, sy): x' = x c sx + y s sy, y' = -x s sx + y c sy.
// Degree 0 leaves p unchanged.
void RotateScalePoint(GVector2f& p, int degrees, float sx, float sy);

// The resamplers fill a destination from its top-left pixel, row by row, and
// never write past its size; the rest of each row is left untouched. Each
// returns 0, writing nothing, when an image lacks the blocks it needs (24-bit
// colour for the colour members, a plane where one is read or written).
// The plane alone; outside: 255. Covers width x height of the transform.
int ResamplePlane(GImage* destination, const GImage* source, const GImageTransform& transform);
// 24-bit colour; outside: black. Covers width x height.
int ResampleColour(GImage* destination, const GImage* source, const GImageTransform& transform);
// Colour and plane; outside: white with plane 255. Covers (width - 1) x
// (height - 1).
int ResampleColourPlane(GImage* destination, const GImage* source, const GImageTransform& transform);
// 8-bit values (rows of source-width bytes) looked up in a table of 256
// colours 0x00RRGGBB, with the plane; outside: black with plane 255. Covers
// width x height.
int ResampleIndexedPlane(GImage* destination, const GImage* source, const uint32_t* table,
                         const GImageTransform& transform);
// The member the source's blocks call for: colour and plane, colour alone or
// plane alone; 0 for a source with neither.
int ResampleImage(GImage* destination, const GImage* source, const GImageTransform& transform);

// Puts the transformed image of the store's global index `source` into the
// first free dynamic slot and sets *newIndex to its global index. The copy
// has the source's type and colour key 0 (type 14 for a plane alone) and
// uses `sharedPlane` as its plane when one is given. Returns 1; or 0 with
// *newIndex -1 when the source is empty, the transform covers nothing, no
// slot is free or the source cannot be resampled (the slot is then freed).
int TransformIntoStore(GBitmapStore* store, int source, int16_t* newIndex, GMemBlock* sharedPlane,
                       const GImageTransform& transform);

// Adds the source's colour onto the target, weighed by its opacity (255 -
// plane; a source without a plane is opaque) times alpha and limited to 255.
// Without a clip the source's top-left lies at (x, y); with one, only the
// clip's pixels are drawn, the source still placed at (x, y). Nothing outside
// the target or the source is read or written.
void AdditiveBlit(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                  const GRect* clip);
