#pragma once
// The movies the Flash control stand-in plays: our own small XML format (the
// reader in w32flash_movie.cpp describes it), the invoke requests the program
// sends to a movie's functions, and the drawing of a frame. No window, clock
// or file is touched here except where a function says so, so the reader can
// be fuzzed on its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What a frame or a function sends to the listener: an FSCommand (command,
// argument) or a call that expects a return value (request).
struct FlashAction {
  enum Kind { kFSCommand, kCall };
  Kind kind = kFSCommand;
  std::string command;   // FSCommand name
  std::string argument;  // FSCommand argument
  std::string request;   // call request
};

struct FlashFrame {
  uint32_t durationMs = 0;
  uint32_t colour = 0;  // fill, 0xAARRGGBB
  std::string picture;  // BMP file drawn over the fill; empty for none
  int x = 0;            // the picture's top-left corner in the frame
  int y = 0;
  std::vector<FlashAction> actions;  // sent, in order, when the frame is entered
};

struct FlashFunction {
  std::string name;
  std::string result;  // the reply, "$n" replaced by the XML-escaped arguments
  uint32_t delayMs = 0;
  std::vector<FlashAction> answers;  // sent delayMs after the call, "$n" replaced as they are
};

// A picture decoded to 32-bit pixels, bytes blue, green, red, alpha, rows top
// first.
struct FlashPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

struct FlashMovie {
  bool loop = false;
  std::vector<FlashFrame> frames;
  std::vector<FlashFunction> functions;
  std::vector<FlashPicture> pictures;  // one per frame, empty where it has none

  // The function of that name, or null.
  const FlashFunction* FindFunction(const std::string& name) const;
};

// Reads a movie text; false (with a reason in *error when given) for anything
// that is not a well-formed movie. The pictures are not read.
bool ParseFlashMovie(const char* data, size_t size, FlashMovie* movie, std::string* error);

// Reads every frame's picture, names taken relative to `folder` (empty: the
// working folder); false when one cannot be read as a BMP file.
bool LoadFlashPictures(FlashMovie* movie, const std::string& folder, std::string* error);

// An XML invoke request: `<invoke name="f" ...><arguments>` with `<string>`,
// `<number>`, `<true/>`, `<false/>` or `<null/>` arguments `</arguments>
// </invoke>`. Argument texts come back unescaped and exactly as sent (white
// space kept). False for anything else.
struct FlashInvoke {
  std::string name;
  std::vector<std::string> arguments;
};
bool ParseFlashInvoke(const char* request, FlashInvoke* invoke);

// `pattern` with "$1" to "$9" replaced by the arguments (empty beyond the
// last) and "$$" by one "$"; XML-escaped when `escape` is set.
std::string SubstituteArguments(const std::string& pattern, const std::vector<std::string>& arguments,
                                bool escape);

// Escapes & < > " for XML text and attribute values.
std::string EscapeXml(const std::string& text);

// Draws the frame (fill, then picture over it) over what `bits` holds:
// 32 bits per pixel, blue, green, red, alpha, rows bottom-up at `pitch`.
void DrawFlashFrame(const FlashFrame& frame, const FlashPicture* picture, uint8_t* bits, int width,
                    int height, int pitch);

}  // namespace host
