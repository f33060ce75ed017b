// The movie format of the Flash control stand-in: one XML document.
//
//   <Movie loop="0" frameMs="100">
//     <Frame ms="1500" colour="#102040" alpha="255" picture="logo.bmp" x="200" y="150">
//       <FSCommand command="PlayState" argument="play"/>
//     </Frame>
//     <Frame alpha="0">
//       <Call request="&lt;invoke name=&quot;hello&quot;/&gt;"/>
//       <FSCommand command="PlayState" argument="finish"/>
//     </Frame>
//     <Function name="doGame" delayMs="400" result="&lt;string&gt;$1&lt;/string&gt;">
//       <FSCommand command="ConnectionError"/>
//     </Function>
//   </Movie>
//
// Movie: `loop` 1 starts the timeline again after its last frame, 0 (the
//   default) stops on the last frame, which stays shown. `frameMs` is the
//   duration of a frame that gives none (default 100).
// Frame, in timeline order: `ms` its duration; `colour` "#RRGGBB" and `alpha`
//   (0 transparent .. 255 opaque) the fill (default black, alpha 255);
//   `picture` an uncompressed BMP file, named relative to the movie's folder
//   (to the working folder for a movie loaded from memory), drawn over the
//   fill with its top-left corner at `x`, `y` (default 0, 0). Its children
//   are sent in order when the frame is entered.
// FSCommand: `command` and `argument` (both default empty).
// Call: `request`, the text of a call from the movie that expects a reply.
// Function: the answer to a call of the program (an invoke request naming
//   it). `name` is required and unique; `result` is the reply written back
//   (default "<undefined/>"); `delayMs` later its FSCommand children are
//   sent. In `result` and in those FSCommands "$1".."$9" stand for the call's
//   arguments (escaped for XML in `result`, as they are in the FSCommands)
//   and "$$" for "$".
// Durations lie in 1..600000 ms, delays in 0..600000, positions in
// -32768..32767. Any other element, attribute or text, a bad number and a
// document of more than 4 MiB make the movie unreadable.

#include "host/flash/w32flash_movie.h"

#include <SDL.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "host/core/XmlText.h"
#include "host/draw/w32bmp.h"
#include "host/files/w32filemap.h"

namespace host {

namespace {

constexpr size_t kMaxMovieBytes = 4u << 20;
constexpr int kMaxPictureSide = 4096;
constexpr long kMaxMs = 600000;
constexpr uint32_t kDefaultFrameMs = 100;
// TinyXML recurses once per level; our documents nest three deep.
constexpr int kMaxDepth = 16;

struct Range {
  long low;
  long high;
};
constexpr Range kDuration{1, kMaxMs};
constexpr Range kDelay{0, kMaxMs};
constexpr Range kPosition{-32768, 32767};
constexpr Range kByte{0, 255};

// Parses with white space kept as written: argument texts must come back
// exactly. TinyXML holds that setting globally; only the main thread parses.
bool ParseDocument(const char* data, size_t size, TiXmlDocument* document) {
  std::string text(data, size);
  if (text.find('\0') != std::string::npos) return false;
  const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
  TiXmlBase::SetCondenseWhiteSpace(false);
  const bool parsed = host::ParseXmlText(*document, std::move(text), kMaxDepth, TIXML_ENCODING_UTF8);
  TiXmlBase::SetCondenseWhiteSpace(condensed);
  return parsed && document->RootElement() != nullptr;
}

bool ParseNumber(const char* text, Range range, long* value) {
  if (text == nullptr || (std::isdigit(static_cast<unsigned char>(*text)) == 0 && *text != '-')) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < range.low || v > range.high) return false;
  *value = v;
  return true;
}

bool ParseColour(const char* text, uint32_t* rgb) {
  if (text == nullptr || text[0] != '#' || std::strlen(text) != 7) return false;
  for (const char* p = text + 1; *p != '\0'; ++p)
    if (std::strchr("0123456789abcdefABCDEF", *p) == nullptr) return false;
  *rgb = static_cast<uint32_t>(std::strtoul(text + 1, nullptr, 16));
  return true;
}

// Reads an element's attributes against the names it may have, and refuses
// text content; child elements are checked by the caller.
class Reader {
 public:
  Reader(const TiXmlElement* element, std::string* error, std::initializer_list<const char*> allowed)
      : element_(element), error_(error) {
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
      if (std::find_if(allowed.begin(), allowed.end(),
                       [a](const char* name) { return std::strcmp(name, a->Name()) == 0; }) == allowed.end())
        Fail(std::string("unknown attribute ") + a->Name());
    for (const TiXmlNode* n = element->FirstChild(); n != nullptr; n = n->NextSibling())
      if (n->ToText() != nullptr) Fail("text inside an element");
  }

  bool Number(const char* name, Range range, long fallback, long* value) {
    const char* text = element_->Attribute(name);
    *value = fallback;
    if (text != nullptr && !ParseNumber(text, range, value)) Fail(std::string("bad number in ") + name);
    return ok_;
  }
  std::string Text(const char* name, const char* fallback) {
    const char* text = element_->Attribute(name);
    return text != nullptr ? text : fallback;
  }
  bool Has(const char* name) const { return element_->Attribute(name) != nullptr; }
  bool Colour(const char* name, uint32_t* rgb) {
    const char* text = element_->Attribute(name);
    if (text != nullptr && !ParseColour(text, rgb)) Fail(std::string("bad colour in ") + name);
    return ok_;
  }
  bool Fail(const std::string& why) {
    if (ok_ && error_ != nullptr) *error_ = std::string(element_->Value()) + ": " + why;
    ok_ = false;
    return false;
  }
  bool ok() const { return ok_; }

 private:
  const TiXmlElement* element_;
  std::string* error_;
  bool ok_ = true;
};

bool Is(const TiXmlElement* e, const char* name) { return std::strcmp(e->Value(), name) == 0; }

bool ReadFSCommand(const TiXmlElement* e, std::string* error, FlashAction* action) {
  Reader r(e, error, {"command", "argument"});
  action->kind = FlashAction::kFSCommand;
  action->command = r.Text("command", "");
  action->argument = r.Text("argument", "");
  if (e->FirstChildElement() != nullptr) r.Fail("children");
  return r.ok();
}

bool ReadCall(const TiXmlElement* e, std::string* error, FlashAction* action) {
  Reader r(e, error, {"request"});
  action->kind = FlashAction::kCall;
  action->request = r.Text("request", "");
  if (!r.Has("request")) r.Fail("no request");
  if (e->FirstChildElement() != nullptr) r.Fail("children");
  return r.ok();
}

// The children of a frame (FSCommands and calls) or of a function
// (FSCommands only).
bool ReadActions(const TiXmlElement* parent, bool calls, std::string* error, std::vector<FlashAction>* out) {
  for (const TiXmlElement* e = parent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    FlashAction action;
    bool ok = Is(e, "FSCommand")       ? ReadFSCommand(e, error, &action)
              : calls && Is(e, "Call") ? ReadCall(e, error, &action)
                                       : false;
    if (!ok) {
      if (error != nullptr && error->empty()) *error = std::string("unexpected element ") + e->Value();
      return false;
    }
    out->push_back(std::move(action));
  }
  return true;
}

bool ReadFrame(const TiXmlElement* e, uint32_t defaultMs, std::string* error, FlashFrame* frame) {
  Reader r(e, error, {"ms", "colour", "alpha", "picture", "x", "y"});
  long ms = 0, alpha = 0, x = 0, y = 0;
  uint32_t rgb = 0;
  r.Number("ms", kDuration, static_cast<long>(defaultMs), &ms);
  r.Number("alpha", kByte, 255, &alpha);
  r.Number("x", kPosition, 0, &x);
  r.Number("y", kPosition, 0, &y);
  r.Colour("colour", &rgb);
  if (!r.ok()) return false;
  frame->durationMs = static_cast<uint32_t>(ms);
  frame->colour = (static_cast<uint32_t>(alpha) << 24) | rgb;
  frame->picture = r.Text("picture", "");
  frame->x = static_cast<int>(x);
  frame->y = static_cast<int>(y);
  return ReadActions(e, true, error, &frame->actions);
}

bool ReadFunction(const TiXmlElement* e, std::string* error, FlashFunction* function) {
  Reader r(e, error, {"name", "result", "delayMs"});
  long delay = 0;
  r.Number("delayMs", kDelay, 0, &delay);
  function->name = r.Text("name", "");
  function->result = r.Text("result", "<undefined/>");
  function->delayMs = static_cast<uint32_t>(delay);
  if (function->name.empty()) r.Fail("no name");
  return r.ok() && ReadActions(e, false, error, &function->answers);
}

bool ReadMovie(const TiXmlElement* root, std::string* error, FlashMovie* movie) {
  Reader r(root, error, {"loop", "frameMs"});
  long loop = 0, frameMs = 0;
  r.Number("loop", Range{0, 1}, 0, &loop);
  r.Number("frameMs", kDuration, kDefaultFrameMs, &frameMs);
  if (!r.ok()) return false;
  movie->loop = loop != 0;
  std::set<std::string> names;
  for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (Is(e, "Frame")) {
      movie->frames.emplace_back();
      if (!ReadFrame(e, static_cast<uint32_t>(frameMs), error, &movie->frames.back())) return false;
    } else if (Is(e, "Function")) {
      movie->functions.emplace_back();
      if (!ReadFunction(e, error, &movie->functions.back())) return false;
      if (!names.insert(movie->functions.back().name).second) return r.Fail("function named twice");
    } else {
      return r.Fail(std::string("unexpected element ") + e->Value());
    }
  }
  return true;
}

bool DecodeBmp(const std::vector<uint8_t>& bytes, FlashPicture* picture) {
  SDL_Surface* loaded = DecodeBmpFile(bytes.data(), bytes.size(), kMaxPictureSide);
  if (loaded == nullptr) return false;
  SDL_Surface* bgra = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0);
  SDL_FreeSurface(loaded);
  if (bgra == nullptr) return false;
  picture->width = bgra->w;
  picture->height = bgra->h;
  picture->pixels.resize(static_cast<size_t>(bgra->w) * bgra->h * 4);
  for (int row = 0; row < bgra->h; ++row)
    std::memcpy(&picture->pixels[static_cast<size_t>(row) * bgra->w * 4],
                static_cast<const uint8_t*>(bgra->pixels) + static_cast<size_t>(row) * bgra->pitch,
                static_cast<size_t>(bgra->w) * 4);
  SDL_FreeSurface(bgra);
  return true;
}

// One straight-alpha channel value of `source` (alpha sa) over `target`
// (alpha ta), the result having alpha oa.
uint8_t Over(int source, int sa, int target, int ta, int oa) {
  return static_cast<uint8_t>((source * sa * 255 + target * ta * (255 - sa)) / (oa * 255));
}

void BlendPixel(uint8_t* out, const uint8_t* bgra) {
  const int sa = bgra[3];
  if (sa == 0) return;
  const int ta = out[3];
  const int oa = sa + ta * (255 - sa) / 255;
  for (int c = 0; c < 3; ++c) out[c] = Over(bgra[c], sa, out[c], ta, oa);
  out[3] = static_cast<uint8_t>(oa);
}

uint8_t* PixelAt(uint8_t* bits, int height, int pitch, int x, int y) {
  return bits + static_cast<size_t>(height - 1 - y) * pitch + static_cast<size_t>(x) * 4;
}

}  // namespace

const FlashFunction* FlashMovie::FindFunction(const std::string& name) const {
  for (const FlashFunction& function : functions)
    if (function.name == name) return &function;
  return nullptr;
}

bool ParseFlashMovie(const char* data, size_t size, FlashMovie* movie, std::string* error) {
  if (error != nullptr) error->clear();
  TiXmlDocument document;
  if (data == nullptr || size > kMaxMovieBytes || !ParseDocument(data, size, &document)) {
    if (error != nullptr) *error = "not a readable XML document";
    return false;
  }
  const TiXmlElement* root = document.RootElement();
  FlashMovie read;
  if (!Is(root, "Movie")) {
    if (error != nullptr) *error = "the root is not a Movie";
    return false;
  }
  if (!ReadMovie(root, error, &read)) return false;
  read.pictures.resize(read.frames.size());
  *movie = std::move(read);
  return true;
}

bool LoadFlashPictures(FlashMovie* movie, const std::string& folder, std::string* error) {
  for (size_t i = 0; i < movie->frames.size(); ++i) {
    const std::string& name = movie->frames[i].picture;
    if (name.empty()) continue;
    const std::string path = folder.empty() ? name : folder + "/" + name;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path.c_str(), &bytes) || !DecodeBmp(bytes, &movie->pictures[i])) {
      if (error != nullptr) *error = "cannot read the picture " + path;
      return false;
    }
  }
  return true;
}

bool ParseFlashInvoke(const char* request, FlashInvoke* invoke) {
  TiXmlDocument document;
  if (request == nullptr || !ParseDocument(request, std::strlen(request), &document)) return false;
  const TiXmlElement* root = document.RootElement();
  const char* name = root->Attribute("name");
  if (!Is(root, "invoke") || name == nullptr || *name == '\0') return false;
  FlashInvoke read;
  read.name = name;
  for (const TiXmlElement* list = root->FirstChildElement(); list != nullptr;
       list = list->NextSiblingElement()) {
    if (!Is(list, "arguments")) return false;
    for (const TiXmlElement* a = list->FirstChildElement(); a != nullptr; a = a->NextSiblingElement()) {
      if (a->FirstChildElement() != nullptr) return false;
      const char* text = a->GetText();
      if (Is(a, "string") || Is(a, "number")) {
        read.arguments.push_back(text != nullptr ? text : "");
      } else if (Is(a, "true") || Is(a, "false")) {
        read.arguments.push_back(a->Value());
      } else if (Is(a, "null") || Is(a, "undefined")) {
        read.arguments.emplace_back();
      } else {
        return false;
      }
    }
  }
  *invoke = std::move(read);
  return true;
}

std::string EscapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string SubstituteArguments(const std::string& pattern, const std::vector<std::string>& arguments,
                                bool escape) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] != '$' || (next != '$' && (next < '1' || next > '9'))) {
      out += pattern[i];
      continue;
    }
    ++i;
    if (next == '$') {
      out += '$';
      continue;
    }
    const size_t index = static_cast<size_t>(next - '1');
    const std::string value = index < arguments.size() ? arguments[index] : std::string();
    out += escape ? EscapeXml(value) : value;
  }
  return out;
}

void DrawFlashFrame(const FlashFrame& frame, const FlashPicture* picture, uint8_t* bits, int width,
                    int height, int pitch) {
  const uint8_t fill[4] = {static_cast<uint8_t>(frame.colour), static_cast<uint8_t>(frame.colour >> 8),
                           static_cast<uint8_t>(frame.colour >> 16),
                           static_cast<uint8_t>(frame.colour >> 24)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) BlendPixel(PixelAt(bits, height, pitch, x, y), fill);
  if (picture == nullptr || picture->pixels.empty()) return;
  const int left = std::max(frame.x, 0), right = std::min(frame.x + picture->width, width);
  const int top = std::max(frame.y, 0), bottom = std::min(frame.y + picture->height, height);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      BlendPixel(PixelAt(bits, height, pitch, x, y),
                 &picture->pixels[(static_cast<size_t>(y - frame.y) * picture->width + (x - frame.x)) * 4]);
}

}  // namespace host
