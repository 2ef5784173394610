// A minimal PNG writer: 8-bit RGB, uncompressed ("stored") deflate blocks, so
// no compression library is needed. Screenshots only; size is not a concern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

// The bytes of a PNG of `rgb` (width * height * 3 bytes, the top row first).
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

// Writes EncodePng's bytes to a file. False (with a message) on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb, std::string& error);

}  // namespace engine::sdl
