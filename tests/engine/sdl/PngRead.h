// Reads back the PNGs the front end writes (8-bit RGB, stored deflate blocks,
// no row filters). Anything else is refused rather than guessed at.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Math.h"

// Decodes a file into a picture that tests can sample by screen point. The reader walks the
// chunks, joins the IDAT data into one stream, unpacks its stored blocks and copies each row
// without its leading filter byte. Rows stay top first, so the lookup turns y round. A failed read
// returns false with a reason in the error string, and may already have set the width and height.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
  // Colour at a screen point with y growing upward (the engine's convention).
  engine::Color At(int x, int yUp) const {
    const int y = height - 1 - yUp;
    // A point outside the picture gives alpha 0, while every stored pixel gives alpha 1, so a miss
    // can be told from black.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, 1};
  }
};

inline bool ReadPng(const std::string& path, Picture& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened leaves this empty, and the signature check below then refuses it.
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto u32 = [&](std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
  };
  const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 8 || !std::equal(sig, sig + 8, b.begin())) return error = "not a PNG: " + path, false;
  std::vector<std::uint8_t> z;
  std::size_t at = 8;
  // Twelve bytes surround the data of a chunk: length, type and checksum, four each. A chunk
  // without data therefore still fits.
  while (at + 12 <= b.size()) {
    const std::uint32_t len = u32(at);
    const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           b.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (at + 12 + len > b.size()) return error = "cut chunk", false;
    const std::size_t data = at + 8;
    if (type == "IHDR") {
      out.width = static_cast<int>(u32(data));
      out.height = static_cast<int>(u32(data + 4));
      if (b[data + 8] != 8 || b[data + 9] != 2) return error = "not 8-bit RGB", false;
    } else if (type == "IDAT") {
      // The compressed stream may be split between IDAT chunks at any byte, so it is joined before
      // any block is read.
      z.insert(z.end(), b.begin() + static_cast<std::ptrdiff_t>(data),
               b.begin() + static_cast<std::ptrdiff_t>(data + len));
    }
    at += 12 + len;
  }
  std::vector<std::uint8_t> raw;
  std::size_t p = 2;  // zlib header
  for (bool last = false; !last;) {
    if (p + 5 > z.size()) return error = "cut deflate stream", false;
    // Bit 0 marks the final block and the next two bits give its type, 0 for stored. The five
    // bytes are this one, the length and the length's complement.
    last = (z[p] & 1) != 0;
    if ((z[p] >> 1) != 0) return error = "not a stored block", false;
    const std::size_t n = z[p + 1] | (z[p + 2] << 8);
    p += 5;
    if (p + n > z.size()) return error = "cut stored block", false;
    raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(p), z.begin() + static_cast<std::ptrdiff_t>(p + n));
    p += n;
  }
  const std::size_t row = static_cast<std::size_t>(out.width) * 3;
  // Each row carries one filter byte: a 2 x 2 picture needs (6 + 1) * 2 = 14 bytes.
  if (raw.size() != (row + 1) * static_cast<std::size_t>(out.height)) return error = "wrong image size", false;
  out.rgb.clear();
  for (int y = 0; y < out.height; ++y) {
    const std::size_t r = static_cast<std::size_t>(y) * (row + 1);
    if (raw[r] != 0) return error = "filtered row", false;
    out.rgb.insert(out.rgb.end(), raw.begin() + static_cast<std::ptrdiff_t>(r + 1),
                   raw.begin() + static_cast<std::ptrdiff_t>(r + 1 + row));
  }
  return true;
}
