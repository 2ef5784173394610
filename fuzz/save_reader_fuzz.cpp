// Feeds arbitrary bytes to the save-file reader. Whatever loads must also
// write back and load again to the same record.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "persistence/NrbfFormatter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const NrbfFormatter formatter;
  const NrbfFormatter::Result first = formatter.Deserialize(std::span<const std::uint8_t>(data, size));
  if (first.record.has_value() == !first.error.empty()) std::abort();  // exactly one of record or reason
  if (!first.record) return 0;
  const NrbfFormatter::Result again = formatter.Deserialize(formatter.Serialize(*first.record));
  if (!again.record || !(*again.record == *first.record)) std::abort();
  return 0;
}
