#pragma once
// Pictures in BMP files (window icons, the pictures of movies), decoded by
// SDL. The sides the header declares are checked first, so that a file that
// claims a huge picture is refused before any memory is taken for it.

#include <cstddef>
#include <cstdint>

struct SDL_Surface;

namespace host {

// The picture, which the caller frees with SDL_FreeSurface; null for bytes
// that are not a BMP file, one whose header declares a side of 0 or beyond
// `max_side`, or one that SDL refuses.
SDL_Surface* DecodeBmpFile(const uint8_t* bytes, size_t size, int max_side);

}  // namespace host
