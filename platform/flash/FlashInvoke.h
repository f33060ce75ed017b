#pragma once
// The XML invoke requests through which the program calls a function of a
// Flash movie:
//   <invoke name="f" returntype="xml"><arguments><string>..</string>...</arguments></invoke>
// Texts and the name are escaped (& < > "), so that a chat line or a user
// name holding them reaches the movie unchanged; integers are written in
// decimal.

#include <cstddef>
#include <cstdint>

struct FlashArgument {
  static FlashArgument Text(const char* text) { return FlashArgument{text, 0}; }
  static FlashArgument Int(int32_t value) { return FlashArgument{nullptr, value}; }

  const char* text;  // null for an integer
  int32_t number;
};

// Writes the request for `name` with the arguments into `buffer`; false, with
// an empty text when size allows, when it does not fit in `size` bytes.
bool FormatInvokeRequest(char* buffer, size_t size, const char* name, const FlashArgument* arguments,
                         size_t count);
