// Feeds arbitrary numbers, patterns and texts to the number patterns, reading
// back, rounding and the colour conversions; see NumberFormatChecks.h for the
// input layout and what must hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NumberFormatChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = tower_fuzz::CheckNumberFormats(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "number_format_fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
