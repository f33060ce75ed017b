/*
 * Formats printf-style text into narrow or UTF-16 buffers with one set of templates for both
 * widths. The two public calls hand their arguments to FormatInto, which copies plain text and, at
 * each '%', has ParseSpec read the conversion and Convert take its argument and build the field.
 * Text of the other width is converted on the way by AppendText. The result grows in a string and
 * is cut to the buffer only at the end, so no step before that needs to watch the buffer's size.
 */
#include "host/core/w32format.h"

#include <cstdarg>
#include <string>

#include "host/core/w32codepage.h"

namespace {

constexpr size_t kMaxOutput = 1024;  // characters, terminator included

std::string ToNarrow(const char16_t* text, size_t count) {
  std::string out;
  // The first call only measures; the second fills a string of exactly that size. An empty text
  // gives 0 and skips the second call.
  int needed = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
  out.resize(static_cast<size_t>(needed));
  if (needed > 0)
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(count), out.data(), needed, nullptr, nullptr);
  return out;
}

std::u16string ToWide(const char* text, size_t count) {
  std::u16string out;
  int needed = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(count), nullptr, 0);
  out.resize(static_cast<size_t>(needed));
  if (needed > 0) MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(count), out.data(), needed);
  return out;
}

// Appends `count` units of text of either width to an output of either width.
void AppendText(std::string& out, const char* text, size_t count) { out.append(text, count); }
void AppendText(std::string& out, const char16_t* text, size_t count) { out += ToNarrow(text, count); }
void AppendText(std::u16string& out, const char16_t* text, size_t count) { out.append(text, count); }
void AppendText(std::u16string& out, const char* text, size_t count) { out += ToWide(text, count); }

// The precision is tested before the unit is read, so a text without a terminator can be printed
// when the precision covers no more than its length.
template <typename T>
size_t BoundedLength(const T* text, int precision) {
  size_t n = 0;
  while ((precision < 0 || n < static_cast<size_t>(precision)) && text[n] != 0) ++n;
  return n;
}

struct Spec {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  int width = 0;
  // -1 means none was given, which differs from 0: "%.0s" prints nothing, "%s" the whole text.
  int precision = -1;
  char size = 0;  // 'h', 'l' or 0
  char type = 0;
};

// Reads one conversion after its '%'; returns the position after it.
template <typename F>
const F* ParseSpec(const F* p, Spec& spec) {
  // Flags come before the width, so in "%05d" the 0 is a flag and the 5 the width, while in "%10d"
  // the 0 belongs to the width.
  for (;; ++p) {
    if (*p == '-')
      spec.left = true;
    else if (*p == '0')
      spec.zero = true;
    else if (*p == '#')
      spec.alternate = true;
    else
      break;
  }
  while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
  if (*p == '.') {
    spec.precision = 0;
    ++p;
    while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
  }
  if (*p == 'h' || *p == 'l') spec.size = static_cast<char>(*p++);
  // A wide unit past ASCII becomes '?', which Convert refuses, rather than being cut to a byte
  // that might match a real conversion.
  spec.type = *p < 0x80 ? static_cast<char>(*p) : '?';
  // Stays on the terminator when the format ends inside a conversion, so that the caller's loop
  // stops there.
  return *p != 0 ? p + 1 : p;
}

std::string FormatNumber(const Spec& spec, uint32_t magnitude, bool negative) {
  const char* digits = spec.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  uint32_t base = spec.type == 'x' || spec.type == 'X' ? 16 : 10;
  std::string body;
  // Runs at least once, so zero prints as "0".
  do {
    body.insert(body.begin(), digits[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);
  if (spec.precision >= 0 && body.size() < static_cast<size_t>(spec.precision))
    body.insert(0, static_cast<size_t>(spec.precision) - body.size(), '0');
  std::string prefix =
      negative ? "-" : (base == 16 && spec.alternate ? (spec.type == 'X' ? "0X" : "0x") : "");
  // Zeros go between prefix and digits: "%05d" of -42 has body "42" and prefix "-", gets 5 - 2 - 1
  // = 2 zeros and becomes "-0042". A precision or the '-' flag turns this off.
  if (spec.zero && !spec.left && spec.precision < 0 &&
      body.size() + prefix.size() < static_cast<size_t>(spec.width))
    body.insert(0, static_cast<size_t>(spec.width) - body.size() - prefix.size(), '0');
  return prefix + body;
}

// Numbers already filled with zeros have reached the width and get no spaces here. Texts ignore
// the '0' flag and are padded with spaces. The width counts units of the output, which for narrow
// text are bytes.
template <typename Out>
void AppendPadded(std::basic_string<Out>& out, const std::basic_string<Out>& field, const Spec& spec) {
  size_t pad =
      field.size() < static_cast<size_t>(spec.width) ? static_cast<size_t>(spec.width) - field.size() : 0;
  if (!spec.left) out.append(pad, Out(' '));
  out += field;
  if (spec.left) out.append(pad, Out(' '));
}

// Produces the text of one conversion in the output's width. `narrow_s` is
// true when a plain %s names narrow text (the A form).
template <typename Out>
std::basic_string<Out> Convert(const Spec& spec, bool narrow_s, va_list& args) {
  std::basic_string<Out> field;
  switch (spec.type) {
    case 'd':
    case 'i': {
      int32_t v = va_arg(args, int32_t);
      // Negating as unsigned keeps the lowest value defined: -2147483648 gives the magnitude
      // 2147483648, which int32_t cannot hold.
      uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
      std::string text =
          FormatNumber(spec, spec.size == 'h' ? static_cast<uint16_t>(magnitude) : magnitude, v < 0);
      AppendText(field, text.data(), text.size());
      break;
    }
    case 'u':
    case 'x':
    case 'X': {
      uint32_t v = va_arg(args, uint32_t);
      std::string text = FormatNumber(spec, spec.size == 'h' ? static_cast<uint16_t>(v) : v, false);
      AppendText(field, text.data(), text.size());
      break;
    }
    case 'c':
    case 'C': {
      // The letter that matches the form's own width is narrow or wide by that form, and the other
      // letter is the opposite; 'h' forces narrow and 'l' wide. In wsprintfA %c and %hC are
      // narrow, %C and %lc wide. Strings below follow the same rule.
      bool narrow = (spec.type == 'c') == narrow_s ? spec.size != 'l' : spec.size == 'h';
      int v = va_arg(args, int);
      if (narrow) {
        char c = static_cast<char>(v);
        AppendText(field, &c, 1);
      } else {
        char16_t c = static_cast<char16_t>(v);
        AppendText(field, &c, 1);
      }
      break;
    }
    case 's':
    case 'S': {
      bool narrow = (spec.type == 's') == narrow_s ? spec.size != 'l' : spec.size == 'h';
      if (narrow) {
        const char* text = va_arg(args, const char*);
        if (text == nullptr) text = "(null)";
        AppendText(field, text, BoundedLength(text, spec.precision));
      } else {
        const char16_t* text = va_arg(args, const char16_t*);
        if (text == nullptr) text = u"(null)";
        AppendText(field, text, BoundedLength(text, spec.precision));
      }
      break;
    }
    default:
      // Prints nothing for this conversion, not even its padding, and takes no argument.
      HostUnsupported("wsprintf", "conversion");
      return field;
  }
  std::basic_string<Out> padded;
  AppendPadded(padded, field, spec);
  return padded;
}

template <typename Out>
int FormatInto(Out* out, size_t capacity, const Out* format, bool narrow_s, va_list args) {
  if (out == nullptr || capacity == 0) return 0;
  if (capacity > kMaxOutput) capacity = kMaxOutput;
  std::basic_string<Out> text;
  va_list ap;
  // Convert takes the list by reference, so that each conversion continues after the previous
  // one's argument. Where va_list is an array type, a parameter of that type is only a pointer and
  // cannot bind to that reference; this local copy can.
  va_copy(ap, args);
  for (const Out* p = format; *p != 0 && text.size() < capacity;) {
    if (*p != '%') {
      text.push_back(*p++);
    } else if (p[1] == '%') {
      text.push_back(Out('%'));
      p += 2;
    } else {
      Spec spec;
      p = ParseSpec(p + 1, spec);
      text += Convert<Out>(spec, narrow_s, ap);
    }
  }
  va_end(ap);
  // Keeps one unit for the terminator: with a capacity of 1024, a text of 1024 or more units is
  // cut to 1023.
  size_t count = text.size() < capacity ? text.size() : capacity - 1;
  text.copy(out, count);
  out[count] = 0;
  return static_cast<int>(count);
}

}  // namespace

int wsprintfA(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  // The size of `out` is not known here, so the caller's buffer must hold whatever the format can
  // yield, up to 1024 bytes.
  int n = FormatInto<char>(out, kMaxOutput, format, true, args);
  va_end(args);
  return n;
}

int wsprintfW(LPWSTR out, size_t capacity, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatInto<char16_t>(out, capacity, format, false, args);
  va_end(args);
  return n;
}
