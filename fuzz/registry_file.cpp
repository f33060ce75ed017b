// The registry file reader: any bytes must parse without fault, and what it
// keeps must come back unchanged after being written out and read again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/w32reghive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  host::RegHive hive = host::RegHive::Parse(text);
  if (!(host::RegHive::Parse(hive.Serialise()) == hive)) std::abort();
  return 0;
}
