#pragma once
// The blitters: draw one image onto a 24-bit image (the back buffer or an
// image of a 24-bit type) by a draw mode, with or without a mirror.
//
// Every member takes the target, the source, the target position (x, y) of
// the top-left corner of the area the source covers, the mode's own
// arguments and a clip rectangle in target coordinates (null: the whole
// image). The area is clipped to the target and to the image's placement;
// mirroring flips the image inside its placement. Arithmetic is per channel
// on bytes 0-255, with signed products and arithmetic shifts, so every
// result is exact and reproducible. A member whose source lacks the pixels,
// plane, palette or table its mode reads draws nothing, as does a target
// without pixels (an unlocked surface).

#include <cstdint>

#include "graphics/surface/GImage.h"
#include "platform/core/GRect.h"

// Direct-colour modes: 24-bit source pixels and/or the plane.
// Opaque copy: d = s. Each clipped row is one block copy.
void BlitOpaque(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitOpaqueMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitOpaqueMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitOpaqueMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);

// Colour key: a pixel whose colour, as 0x00RRGGBB, equals the image's
// colourKey is skipped (all 32 bits compared); others are copied.
void BlitColourKey(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitColourKeyMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitColourKeyMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitColourKeyMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);

// Blended by the plane p: 255 skips, 0 copies, else d = s + (((d - s) * p) >> 8).
void BlitPlane(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitPlaneMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitPlaneMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitPlaneMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);

// Plane and alpha: p = 255 skips, else d = d + (((255 - p) * a * (s - d)) >> 16).
void BlitPlaneAlpha(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                    const GRect* clip);
void BlitPlaneAlphaMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                           const GRect* clip);
void BlitPlaneAlphaMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                           const GRect* clip);
void BlitPlaneAlphaMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                            const GRect* clip);

// Alpha: d = d + (((s - d) * a) >> 8).
void BlitAlpha(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha, const GRect* clip);
void BlitAlphaMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                      const GRect* clip);
void BlitAlphaMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                      const GRect* clip);
void BlitAlphaMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                       const GRect* clip);

// Colour key, then alpha as BlitAlpha.
void BlitColourKeyAlpha(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                        const GRect* clip);
void BlitColourKeyAlphaMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                               const GRect* clip);
void BlitColourKeyAlphaMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                               const GRect* clip);
void BlitColourKeyAlphaMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                                const GRect* clip);

// Lighten by the plane alone: p = 0 skips, else d = d + (((255 - d) * p) >> 8).
void BlitLighten(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitLightenMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitLightenMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitLightenMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);

// Darken by the plane alone: p = 255 skips, else d = (d * p) >> 8.
void BlitDarken(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitDarkenMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitDarkenMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitDarkenMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
// Colour-table and palette modes: one byte per source pixel.
// 8-bit values through a colour table (256 entries 0x00RRGGBB), blended as
// BlitPlaneAlpha. The values and the plane are rows of `width` bytes.
void BlitTablePlaneAlpha(GImage* target, const GImage* source, int16_t x, int16_t y, const uint32_t* table,
                         uint8_t alpha, const GRect* clip);
void BlitTablePlaneAlphaMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y,
                                const uint32_t* table, uint8_t alpha, const GRect* clip);
void BlitTablePlaneAlphaMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y,
                                const uint32_t* table, uint8_t alpha, const GRect* clip);
void BlitTablePlaneAlphaMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y,
                                 const uint32_t* table, uint8_t alpha, const GRect* clip);

// 8-bit values through a colour table, blended as BlitPlane.
void BlitTablePlane(GImage* target, const GImage* source, int16_t x, int16_t y, const uint32_t* table,
                    const GRect* clip);
void BlitTablePlaneMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, const uint32_t* table,
                           const GRect* clip);
void BlitTablePlaneMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, const uint32_t* table,
                           const GRect* clip);
void BlitTablePlaneMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, const uint32_t* table,
                            const GRect* clip);

// Palette images: the colour is the palette entry of the pixel's index; the
// colour key is compared with that colour. Otherwise as BlitOpaque.
void BlitIndexed(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitIndexedMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitIndexedMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitIndexedMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);

// Palette colour blended as BlitAlpha.
void BlitIndexedAlpha(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                      const GRect* clip);
void BlitIndexedAlphaMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                             const GRect* clip);
void BlitIndexedAlphaMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                             const GRect* clip);
void BlitIndexedAlphaMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                              const GRect* clip);

// Palette colour with the colour key, as BlitColourKey.
void BlitIndexedColourKey(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitIndexedColourKeyMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y,
                                 const GRect* clip);
void BlitIndexedColourKeyMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y,
                                 const GRect* clip);
void BlitIndexedColourKeyMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y,
                                  const GRect* clip);

// Palette colour with the colour key and alpha, as BlitColourKeyAlpha.
void BlitIndexedColourKeyAlpha(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                               const GRect* clip);
void BlitIndexedColourKeyAlphaMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y,
                                      uint8_t alpha, const GRect* clip);
void BlitIndexedColourKeyAlphaMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y,
                                      uint8_t alpha, const GRect* clip);
void BlitIndexedColourKeyAlphaMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y,
                                       uint8_t alpha, const GRect* clip);

// Palette colour blended by the plane, as BlitPlane.
void BlitIndexedPlane(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitIndexedPlaneMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitIndexedPlaneMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);
void BlitIndexedPlaneMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, const GRect* clip);

// Palette colour blended by the plane and alpha, as BlitPlaneAlpha.
void BlitIndexedPlaneAlpha(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                           const GRect* clip);
void BlitIndexedPlaneAlphaMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                                  const GRect* clip);
void BlitIndexedPlaneAlphaMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                                  const GRect* clip);
void BlitIndexedPlaneAlphaMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                                   const GRect* clip);
// Sub-pixel members: the image resampled bilinearly at a fraction (fx, fy)
// of a pixel (0-255 each). Sample (c, r) weighs fx * fy, (c + 1, r)
// (256 - fx) * fy, (c, r + 1) fx * (256 - fy) and (c + 1, r + 1)
// (256 - fx) * (256 - fy); P and K are the weighted plane and colour sums
// shifted right by 16. Without a clip the area is (width - 1) x (height - 1)
// pixels from (x, y).
// Bilinear plane blend; P = 0 copies the pixel's own sample unfiltered.
void BlitPlaneSubPixel(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx, int16_t fy,
                       const GRect* clip);
void BlitPlaneSubPixelMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                              int16_t fy, const GRect* clip);
void BlitPlaneSubPixelMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                              int16_t fy, const GRect* clip);
void BlitPlaneSubPixelMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                               int16_t fy, const GRect* clip);

// Bilinear plane and alpha blend.
void BlitPlaneAlphaSubPixel(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                            int16_t fy, uint8_t alpha, const GRect* clip);
void BlitPlaneAlphaSubPixelMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                                   int16_t fy, uint8_t alpha, const GRect* clip);
void BlitPlaneAlphaSubPixelMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                                   int16_t fy, uint8_t alpha, const GRect* clip);
void BlitPlaneAlphaSubPixelMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                                    int16_t fy, uint8_t alpha, const GRect* clip);

// Bilinear lighten: P = 0 skips, else d = d + (((255 - d) * (P * a)) >> 16).
void BlitLightenSubPixel(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx, int16_t fy,
                         uint8_t alpha, const GRect* clip);
void BlitLightenSubPixelMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                                int16_t fy, uint8_t alpha, const GRect* clip);
void BlitLightenSubPixelMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                                int16_t fy, uint8_t alpha, const GRect* clip);
void BlitLightenSubPixelMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                                 int16_t fy, uint8_t alpha, const GRect* clip);

// Bilinear darken: P = 255 skips, else d = (d * q) >> 8 with q the plane
// byte of the pixel's own sample.
void BlitDarkenSubPixel(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx, int16_t fy,
                        const GRect* clip);
void BlitDarkenSubPixelMirrorX(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                               int16_t fy, const GRect* clip);
void BlitDarkenSubPixelMirrorY(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                               int16_t fy, const GRect* clip);
void BlitDarkenSubPixelMirrorXY(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx,
                                int16_t fy, const GRect* clip);
// The four bilinear weights for (fx, fy), in the order (c, r), (c + 1, r),
// (c, r + 1), (c + 1, r + 1); they sum to 65536.
void SubPixelWeights(int fx, int fy, int32_t weights[4]);

// Fills the part of `rect` inside the target with the colour 0x00RRGGBB.
void FillRect24(GImage* target, uint32_t colour, const GRect* rect);
