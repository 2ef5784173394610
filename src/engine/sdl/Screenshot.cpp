/*
 * Copies the current framebuffer into memory, flips it, drops alpha and hands the RGB bytes to the
 * PNG writer, whose result is returned.
 */
#include "engine/sdl/Screenshot.h"

#include <cstdint>
#include <vector>

#include "engine/sdl/Png.h"

namespace engine::sdl {

bool Screenshot(const GlApi& gl, int w, int h, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  // Rows are packed without padding, matching the buffer's exact w * h * 4 bytes.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.Finish();
  gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's rows go bottom up, a PNG's top down.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    // With h = 600, output row 0 comes from GL row 599.
    const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
    std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
    for (int x = 0; x < w; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return WritePng(path, w, h, rgb, error);
}

}  // namespace engine::sdl
