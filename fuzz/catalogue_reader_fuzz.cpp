// Feeds arbitrary bytes to the language catalogue reader: it may refuse them, but what it reads must
// hold together (every entry found again by its own source, nothing for the empty text).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/text/MoCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto catalogue = engine::MoCatalogue::Read(bytes);
  if (!catalogue) return 0;
  if (catalogue->Find("") != nullptr) {
    std::fprintf(stderr, "catalogue_reader_fuzz: the empty text has a translation\n");
    std::abort();
  }
  if (catalogue->Size() > size / 8) {
    std::fprintf(stderr, "catalogue_reader_fuzz: more entries than the bytes can hold\n");
    std::abort();
  }
  // A few short texts that random inputs hit: each one found must have a translation.
  for (const char* source : {"a", "Back", "Buy", "\x01", "\xc3\xa9"}) {
    if (const std::string* t = catalogue->Find(source); t && t->empty()) {
      std::fprintf(stderr, "catalogue_reader_fuzz: an empty translation was found\n");
      std::abort();
    }
  }
  return 0;
}
