// Any bytes, as a whole file and as a bare VS_VERSIONINFO blob: the reader
// must return without reading outside the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string from_file = qx::FileVersionOfImage(bytes);
  const std::string from_blob = qx::FileVersionOfVersionInfo(bytes);
  // A text found is always trimmed.
  for (const std::string* t : {&from_file, &from_blob}) {
    if (!t->empty() && (static_cast<unsigned char>(t->front()) <= 0x20 ||
                        static_cast<unsigned char>(t->back()) <= 0x20)) {
      __builtin_trap();
    }
  }
  return 0;
}
