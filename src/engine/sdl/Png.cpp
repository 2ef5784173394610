/*
 * Builds a PNG image in memory and saves it to disk. EncodePng lays out the rows with their filter
 * bytes, wraps them in a zlib stream, and passes the header and that stream to Chunk, which adds
 * length and checksum. WritePng puts the finished bytes in a file.
 */
#include "engine/sdl/Png.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace engine::sdl {
namespace {

// Table-driven CRC-32, one byte per step; the table is built on the first call. Inverting on entry
// undoes the inversion on exit, so an earlier result passed as crc continues the same sum.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

// Most significant byte first, as PNG requires: 258 becomes 00 00 01 02.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void Chunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and the data but not
  // the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
  // A negative size counts as zero, which leaves raw empty.
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::size_t h = height > 0 ? static_cast<std::size_t>(height) : 0;
  const std::size_t row = w * 3;

  // Filter type 0 in front of every row.
  std::vector<std::uint8_t> raw;
  raw.reserve((row + 1) * h);
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);
    const std::size_t at = y * row;
    // Missing pixels are filled with black and surplus bytes are ignored, so raw always has (row +
    // 1) * h bytes.
    for (std::size_t i = 0; i < row; ++i) raw.push_back(at + i < rgb.size() ? rgb[at + i] : 0);
  }

  // zlib stream of stored blocks, each at most 65535 bytes, then Adler-32.
  std::vector<std::uint8_t> z{0x78, 0x01};
  // Adler-32 runs over the uncompressed bytes. Reducing at each step keeps both sums below 65521,
  // so they fit in 16 bits each.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521u;
    b = (b + a) % 65521u;
  }
  std::size_t pos = 0;
  // The body runs at least once, so empty input still gets its final block. 70000 bytes give a
  // block of 65535 with flag 0, then one of 4465 with flag 1.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its complement: 4465 is 71 11 8E EE in hex.
    z.push_back(static_cast<std::uint8_t>(n & 0xFF));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
    z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  PutU32(z, (b << 16) | a);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  PutU32(ihdr, static_cast<std::uint32_t>(w));
  PutU32(ihdr, static_cast<std::uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string& error) {
  const std::vector<std::uint8_t> bytes = EncodePng(width, height, rgb);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows only in the test after it.
  f.close();
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace engine::sdl
