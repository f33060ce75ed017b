#pragma once
// Loads a picture file the user chose, a JPEG or a BMP file anywhere on
// disk, into a dynamic slot of the bitmap store as a 24-bit image of type 0,
// and brings it to a target size on the way (the profile editor asks for
// 110 x 110, fitted). A loader serves one load and is deleted afterwards.
//
// Everything in the file is checked before it is used: a file that is
// missing, empty, cut short, not a picture or of a form not read here gives
// -1 and leaves the store as it was (apart from a slot the caller asked to
// have freed).

#include <cstdint>

#include "host/draw/w32gdi.h"

class GBitmapStore;
class GFileStream;
class GImage;
class GJpegDecoderHolder;

class GPictureLoader {
 public:
  static GPictureLoader* Create();
  ~GPictureLoader();
  GPictureLoader(const GPictureLoader&) = delete;
  GPictureLoader& operator=(const GPictureLoader&) = delete;

  // Decode the file into `slot` (freed first), or into the first empty slot
  // when `slot` is -1, then rescale it to the target size when the picture
  // has another size: exactly to it when `exact` is nonzero, else to the
  // largest size of the picture's proportions that fits it. Return the slot
  // that holds the picture, or -1. The loader shows nothing: a JPEG file
  // that is not one is marked (WrongJpegFormat) for the caller, which tells
  // the player in one box that names the file.
  int LoadJpeg(const char* path, GBitmapStore* store, int slot, int targetWidth, int targetHeight, int exact);
  int LoadBmp(const char* path, GBitmapStore* store, int slot, int targetWidth, int targetHeight, int exact);

  // 1 when the file was read, carries the JPEG signature and its headers
  // decode; the picture's size is then known.
  int OpenJpeg(const char* path);
  // 1 when the last OpenJpeg read a file that has no JPEG signature or
  // whose headers the decoder refuses ("Wrong jpg format!"); 0 after one
  // that opened, or that was missing or empty.
  int WrongJpegFormat() const { return jpeg.wrongFormat; }
  // 1 when the file is an uncompressed BMP of 8, 16 (5-5-5) or 24 bits per
  // pixel whose headers, colour table and rows are all in the file; its rows
  // are then held top row first.
  int ReadBmpFile(const char* path);

  // The largest size of the picture's proportions that fits the box; a
  // picture side of 0 or less counts as 1, and each side is at least 1.
  static void FitSize(int* outWidth, int* outHeight, int pictureWidth, int pictureHeight, int boxWidth,
                      int boxHeight);

 private:
  GPictureLoader() = default;

  // The BMP file as read: its headers, colour table and rows.
  struct BmpArea {
    uint16_t type = 0;
    uint32_t fileSize = 0;
    uint32_t dataOffset = 0;
    BITMAPINFOHEADER info = {};
    RGBQUAD colours[256] = {};
    uint8_t* pixels = nullptr;  // top row first
    int colourCount = 0;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row, a multiple of 4
    int bytesPerPixel = 0;
  };
  struct JpegArea {
    int width = 0;
    int height = 0;
    GJpegDecoderHolder* decoder = nullptr;
    GFileStream* stream = nullptr;
    int wrongFormat = 0;
  };

  void FreeBmp();
  void FreeJpeg();
  // Puts an empty picture-sized image into the slot; -1 when none is free.
  static int PutPicture(GBitmapStore* store, int slot, int width, int height);
  void DecodeJpegLines(GImage& image);
  void ConvertBmpRows(GImage& image) const;
  static int Rescale(GBitmapStore* store, int slot, int width, int height, int targetWidth, int targetHeight,
                     int exact);

  BmpArea bmp;
  JpegArea jpeg;
};
