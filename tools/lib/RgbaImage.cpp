/*
 * Moves pictures between RgbaImage and file formats: PNG both ways through libpng's simplified
 * API, JPEG through libjpeg, and BMP by writing its fields one by one. ReadPng and WritePng work
 * on paths, while EncodeJpeg, EncodeBmp32 and PlaneOf return bytes that WriteFileBytes can store.
 * The code relies on `rgba` holding width * height * 4 bytes without row padding.
 */
#include "tools/lib/RgbaImage.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/core/Closers.h"

bool ReadPng(const std::string& path, RgbaImage* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path + ": " + png.message;
    return false;
  }
  // Set between begin and finish, so libpng converts palette, grey or 16-bit files to four 8-bit
  // channels and PNG_IMAGE_SIZE counts four bytes per pixel.
  png.format = PNG_FORMAT_RGBA;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const RgbaImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

std::vector<uint8_t> EncodeJpeg(const RgbaImage& image, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows this buffer itself; `buffer` and `size` are final only after
  // jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so they come after it; the quality follows because the
  // defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < image.width; ++x) std::memcpy(&row[x * 3], image.At(x, y), 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The library's buffer is the caller's from here on.
  const host::MallocPtr<unsigned char> owned(buffer);
  std::vector<uint8_t> jpeg(owned.get(), owned.get() + size);
  jpeg_destroy_compress(&info);
  return jpeg;
}

std::vector<uint8_t> PlaneOf(const RgbaImage& image) {
  std::vector<uint8_t> plane(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(255 - image.rgba[i * 4 + 3]);
  return plane;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  host::UniqueFile file(std::fopen(path.c_str(), "wb"));
  if (file == nullptr) return false;
  // The bytes go out as one item, so fwrite returns 1 or 0. Empty input skips the call, which
  // returns 0 for a zero size. CloseFile stands first in the return, so it runs even after a
  // failed write.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file.get()) == 1;
  return host::CloseFile(file) && written;
}

std::vector<uint8_t> EncodeBmp32(const RgbaImage& image) {
  constexpr uint32_t kFileHeader = 14, kInfoHeader = 108;
  const uint32_t pixels = static_cast<uint32_t>(image.width) * static_cast<uint32_t>(image.height) * 4;
  std::vector<uint8_t> out;
  out.reserve(kFileHeader + kInfoHeader + pixels);
  out.push_back('B');
  out.push_back('M');
  // The headers take 122 bytes, so a 2x2 picture with 16 pixel bytes makes a file of 138.
  PutLe32(out, kFileHeader + kInfoHeader + pixels);
  PutLe32(out, 0);
  PutLe32(out, kFileHeader + kInfoHeader);
  PutLe32(out, kInfoHeader);
  PutLe32(out, static_cast<uint32_t>(image.width));
  PutLe32(out, static_cast<uint32_t>(image.height));  // positive: bottom row first
  PutLe16(out, 1);
  PutLe16(out, 32);
  PutLe32(out, 3);  // BI_BITFIELDS
  PutLe32(out, pixels);
  PutLe32(out, 2835);  // 72 dots per inch
  PutLe32(out, 2835);
  PutLe32(out, 0);
  PutLe32(out, 0);
  // Red, green, blue and alpha masks for a little-endian word, matching the bytes blue, green,
  // red, alpha written below.
  for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) PutLe32(out, mask);
  PutLe32(out, 0x73524742);  // 'sRGB'
  out.insert(out.end(), 36 + 12, 0);  // end points and gamma, unused with sRGB
  for (int y = image.height - 1; y >= 0; --y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  return out;
}
