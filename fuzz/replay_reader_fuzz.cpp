// Feeds arbitrary bytes to the replay reader: as a whole file, and (when the
// first byte is odd) as the payload behind a sound header and zlib stream, so
// that the frame reader is reached past the checksum. Whatever it reads must
// write back and read again to the same bytes; whatever it refuses has a reason.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Replay.h"

namespace {
// The version the seed files of corpus/replay_reader carry, so that the
// fuzzer reaches past the version check without a real build's number.
constexpr const char* kVersion = "fuzz";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string wrapped;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1)) {
    const std::string_view payload = bytes.substr(1);
    wrapped = std::string("TOWERRPL\x01\x04") + kVersion;
    for (std::uint64_t v = payload.size();; v >>= 7) {
      wrapped.push_back(static_cast<char>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
      if (v < 0x80) break;
    }
    std::string packed(compressBound(static_cast<uLong>(payload.size())), '\0');
    uLongf n = static_cast<uLongf>(packed.size());
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(payload.data()),
                  static_cast<uLong>(payload.size()), 1) != Z_OK)
      std::abort();
    wrapped.append(packed.data(), n);
    bytes = wrapped;
  }
  app::Replay first;
  std::string error;
  if (!app::DecodeReplay(bytes, kVersion, first, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::optional<std::string> again = app::EncodeReplay(first, error);
  if (!again) return 0;  // a file right at the caps may not fit once packed differently
  app::Replay second;
  if (!app::DecodeReplay(*again, kVersion, second, error)) std::abort();
  const std::optional<std::string> third = app::EncodeReplay(second, error);
  if (!third || *third != *again) std::abort();
  return 0;
}
