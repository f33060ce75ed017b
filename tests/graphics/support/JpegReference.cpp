/*
 * Generates repeatable pictures and passes them through libjpeg, so that other code can be
 * measured against its results. Encode and Decode each follow the library's fixed order: error
 * handler, create, parameters, start, one scanline at a time, finish, destroy. Each call owns its
 * codec object, so calls share no state.
 */
#include "tests/graphics/support/JpegReference.h"

#include <cstdio>
#include <cstdlib>
// The reference library's header needs the stdio types declared first.
#include <jpeglib.h>

namespace jpeg_reference {

namespace {

// Malformed input is a broken test, not a case to recover from.
[[noreturn]] void ExitOnError(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  std::fprintf(stderr, "reference JPEG library: %s\n", message);
  // libjpeg relies on error_exit not returning; if it did, the codec would carry on from a broken
  // state.
  std::abort();
}

}  // namespace

Picture MakePicture(int width, int height, int components, uint32_t seed) {
  Picture picture{width, height, components, {}};
  picture.samples.resize(static_cast<size_t>(width) * height * components);
  uint32_t state = seed;
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same samples on every
        // platform.
        state = state * 1103515245u + 12345u;
        // Five of the upper bits give 0 to 31, shifted to -16 to 15; the low bits of such a
        // generator repeat after short periods.
        int noise = static_cast<int>((state >> 16) & 31) - 16;
        // Each component mixes the directions differently: component 0 weighs x to y as 1:3,
        // component 1 as 2:2, component 2 as 3:1. A side of one pixel divides by 1 instead of 0.
        int gradient = (x * 255 / (width > 1 ? width - 1 : 1) * (c + 1) +
                        y * 255 / (height > 1 ? height - 1 : 1) * (3 - c % 3)) /
                       4;
        int value = gradient + noise;
        // Noise can leave the byte range at either end, for example 255 + 15 = 270, so the value
        // is clamped.
        picture.samples[i++] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
      }
    }
  }
  return picture;
}

std::vector<uint8_t> Encode(const Picture& picture, const EncodeOptions& options) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = ExitOnError;
  jpeg_create_compress(&info);
  // Given a null buffer, the library allocates the output itself and leaves it to the caller to
  // free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);

  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = picture.components;
  info.in_color_space = picture.components == 1   ? JCS_GRAYSCALE
                        : picture.components == 3 ? JCS_RGB
                                                  : JCS_CMYK;
  // The defaults depend on the input colour space, so that must be set first, and they overwrite
  // earlier settings, so the options follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.quality, options.forceBaseline ? TRUE : FALSE);
  // This call resets the sampling factors, so it has to precede the lines that set them.
  if (options.rgbComponents) jpeg_set_colorspace(&info, JCS_RGB);
  if (picture.components == 3) {
    info.comp_info[0].h_samp_factor = options.lumaH;
    info.comp_info[0].v_samp_factor = options.lumaV;
    for (int c = 1; c < 3; ++c) {
      info.comp_info[c].h_samp_factor = options.chromaH;
      info.comp_info[c].v_samp_factor = options.chromaV;
    }
  }
  info.restart_interval = static_cast<unsigned int>(options.restartInterval);
  // The scan script is built from the components and colour space chosen above.
  if (options.progressive) jpeg_simple_progression(&info);

  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(picture.width) * picture.components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.samples.data() + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The size is final only after finishing, and destroying the codec does not release this buffer.
  std::vector<uint8_t> jpeg(buffer, buffer + size);
  std::free(buffer);
  return jpeg;
}

Picture Decode(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = ExitOnError;
  jpeg_create_decompress(&info);
  // The source is not copied, so the input must stay alive until decoding ends.
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  // Reading the header resets the decoding parameters, so these choices must come after it and
  // before the start.
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = FALSE;
  if (info.num_components == 3) info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);

  Picture picture{
      static_cast<int>(info.output_width), static_cast<int>(info.output_height), info.output_components, {}};
  const size_t stride = static_cast<size_t>(picture.width) * picture.components;
  picture.samples.resize(stride * picture.height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.samples.data() + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

}  // namespace jpeg_reference
