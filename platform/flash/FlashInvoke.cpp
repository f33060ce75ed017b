/*
 * Builds the invoke request in a string first and copies it out only when it fits whole, so the
 * buffer does not end up with a cut request.
 */
#include "platform/flash/FlashInvoke.h"

#include <cstring>
#include <string>

#include "host/flash/w32flash_movie.h"

bool FormatInvokeRequest(char* buffer, size_t size, const char* name, const FlashArgument* arguments,
                         size_t count) {
  if (buffer == nullptr || size == 0 || name == nullptr) return false;
  std::string request = "<invoke name=\"" + host::EscapeXml(name) + "\" returntype=\"xml\"><arguments>";
  for (size_t i = 0; i < count; ++i) {
    const FlashArgument& a = arguments[i];
    request += "<string>";
    request += a.text != nullptr ? host::EscapeXml(a.text) : std::to_string(a.number);
    request += "</string>";
  }
  request += "</arguments></invoke>";
  // The strict comparison leaves room for the zero: a 99-byte request needs a buffer of 100.
  const bool fits = request.size() < size;
  if (fits) std::memcpy(buffer, request.c_str(), request.size() + 1);
  if (!fits) buffer[0] = '\0';
  return fits;
}
