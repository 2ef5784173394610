// Draws the page's home-screen icons from the lobby's own art: its backdrop,
// with three stacked blocks in the lobby's button colours. Run at build time
// (under node) into the page folder: IconArt DIR writes DIR/icon-192.png and
// DIR/icon-512.png.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "engine/render/Render.h"
#include "engine/sdl/Png.h"
#include "scenes/LobbyArt.h"

namespace {

struct Block {
  float left, bottom, width, height;  // parts of the icon's side, from its bottom left
  engine::Color color;
};

// Inside the middle 80%: a masked icon may be cut to a circle.
constexpr Block kBlocks[] = {
    {0.22f, 0.24f, 0.56f, 0.16f, lobbyart::kPlay},
    {0.30f, 0.42f, 0.40f, 0.16f, lobbyart::kGo},
    {0.37f, 0.60f, 0.26f, 0.16f, lobbyart::kDesigns},
};

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 255)); }

std::vector<std::uint8_t> Draw(int size) {
  const auto backdrop = lobbyart::BackdropTexture();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
  const float outline = 0.012f;
  for (int y = 0; y < size; ++y) {
    const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(size);  // rows go top down
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const std::uint32_t p = backdrop->Pixel(static_cast<int>(u * static_cast<float>(backdrop->Width())),
                                              static_cast<int>(v * static_cast<float>(backdrop->Height() - 1)));
      float r = static_cast<float>(p & 0xFF) / 255, g = static_cast<float>((p >> 8) & 0xFF) / 255,
            b = static_cast<float>((p >> 16) & 0xFF) / 255;
      for (const Block& k : kBlocks) {
        const float dx = std::fmin(u - k.left, k.left + k.width - u), dy = std::fmin(v - k.bottom, k.bottom + k.height - v);
        if (dx < 0 || dy < 0) continue;
        const bool edge = dx < outline || dy < outline;
        const engine::Color c = edge ? lobbyart::kInk : k.color;
        // A light top band, as the game's blocks catch the light.
        const float shade = edge ? 1.f : (dy < k.height * 0.25f && v > k.bottom + k.height * 0.5f ? 1.12f : 1.f);
        r = c.r * shade;
        g = c.g * shade;
        b = c.b * shade;
      }
      std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 3];
      out[0] = Channel(r);
      out[1] = Channel(g);
      out[2] = Channel(b);
    }
  }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: IconArt DIR\n";
    return 2;
  }
  for (const int size : {192, 512}) {
    std::string error;
    const std::string path = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
    if (!engine::sdl::WritePng(path, size, size, Draw(size), error)) {
      std::cerr << "IconArt: " << error << '\n';
      return 1;
    }
  }
  return 0;
}
