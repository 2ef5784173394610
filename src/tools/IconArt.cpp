#include "tools/IconArt.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/Render.h"
#include "scenes/Art.h"

namespace tools {
namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb Unpack(std::uint32_t rgba) {
  return {static_cast<float>(rgba & 0xFFu) / 255.0f, static_cast<float>((rgba >> 8) & 0xFFu) / 255.0f,
          static_cast<float>((rgba >> 16) & 0xFFu) / 255.0f};
}

// Nearest texel; the supersampling below does the filtering.
Rgb Texel(const engine::Texture& t, float u, float v) {
  const int x = static_cast<int>(std::floor(u * static_cast<float>(t.Width())));
  const int y = static_cast<int>(std::floor(v * static_cast<float>(t.Height())));
  return Unpack(t.Pixel(x, y));
}

// One block of the stack, in icon units (0..1, y down), optionally turned
// about its centre like a cut-off piece falling away.
struct Block {
  float x0, y0, x1, y1;
  int design;
  float turn = 0;  // radians
};

// Design indices: 0 wood, 1 stone, 2 brick, 3 metal, 4 marble, 5 ice, 6 crate.
constexpr float kBlockHeight = 0.11f;
constexpr Block kBlocks[] = {
    {0.13f, 0.78f, 0.87f, 1.0f, 2},  // the base, cut by the icon's lower edge
    {0.24f, 0.78f - 1 * kBlockHeight, 0.74f, 0.78f - 0 * kBlockHeight, 0},
    {0.28f, 0.78f - 2 * kBlockHeight, 0.72f, 0.78f - 1 * kBlockHeight, 1},
    {0.26f, 0.78f - 3 * kBlockHeight, 0.66f, 0.78f - 2 * kBlockHeight, 4},
    {0.31f, 0.78f - 4 * kBlockHeight, 0.64f, 0.78f - 3 * kBlockHeight, 3},
    {0.34f, 0.78f - 5 * kBlockHeight, 0.58f, 0.78f - 4 * kBlockHeight, 5},
    {0.64f, 0.30f, 0.77f, 0.30f + kBlockHeight, 5, 0.45f},  // the overhang that was cut off
};

constexpr float kInset = 0.03f;   // room around the tile, as icon themes expect
constexpr float kCorner = 0.19f;  // radius of the tile's corners

// Signed distance to the rounded tile; negative inside.
float TileDistance(float x, float y) {
  const float half = 0.5f - kInset;
  const float qx = std::fabs(x - 0.5f) - (half - kCorner);
  const float qy = std::fabs(y - 0.5f) - (half - kCorner);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - kCorner;
}

// The block's colour at a point, or false when the point misses it.
bool BlockColour(const Block& b, float x, float y, Rgb& out) {
  const float cx = 0.5f * (b.x0 + b.x1), cy = 0.5f * (b.y0 + b.y1);
  const float c = std::cos(-b.turn), s = std::sin(-b.turn);
  const float lx = cx + c * (x - cx) - s * (y - cy);
  const float ly = cy + s * (x - cx) + c * (y - cy);
  if (lx < b.x0 || lx >= b.x1 || ly < b.y0 || ly >= b.y1) return false;

  const auto& material = *DesignMaterials()[static_cast<std::size_t>(b.design)];
  const engine::Texture& tex = *material.texture;
  // The texture keeps its own proportions and spans one block height.
  const float aspect = static_cast<float>(tex.Width()) / static_cast<float>(tex.Height());
  const Rgb grain = Texel(tex, (lx - b.x0) / (kBlockHeight * aspect), (ly - b.y0) / kBlockHeight);

  // Light from above: a bright top edge, a darker bottom edge, a thin outline.
  const float edge = std::min({lx - b.x0, b.x1 - lx, ly - b.y0, b.y1 - ly});
  float light = 1.0f;
  if (ly - b.y0 < 0.18f * kBlockHeight) light = 1.25f;
  if (b.y1 - ly < 0.18f * kBlockHeight) light = 0.72f;
  if (edge < 0.012f) light = 0.35f;
  out = {std::min(1.0f, grain.r * material.color.r * light), std::min(1.0f, grain.g * material.color.g * light),
         std::min(1.0f, grain.b * material.color.b * light)};
  return true;
}

Rgb Sky(float x, float y, bool tile) {
  const engine::Texture& tex = *BackgroundMaterials()[0]->texture;
  Rgb c = Texel(tex, 0.2f + 0.8f * x, 0.1f + 0.8f * y);
  if (tile && TileDistance(x, y) > -0.012f) c = {c.r * 0.7f, c.g * 0.7f, c.b * 0.75f};  // a rim, so the tile reads on white
  return c;
}

}  // namespace

std::vector<std::uint8_t> DrawIcon(int size, IconFrame frame) {
  size = std::max(size, 1);
  const bool tile = frame == IconFrame::RoundedTile;
  constexpr int kSub = 4;  // samples per pixel along each axis
  const float step = 1.0f / static_cast<float>(size * kSub);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgb sum;
      int inside = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const float x = (static_cast<float>(px * kSub + sx) + 0.5f) * step;
          const float y = (static_cast<float>(py * kSub + sy) + 0.5f) * step;
          if (tile && TileDistance(x, y) > 0) continue;
          Rgb c = Sky(x, y, tile);
          for (const Block& b : kBlocks) BlockColour(b, x, y, c);  // later blocks lie in front
          sum.r += c.r;
          sum.g += c.g;
          sum.b += c.b;
          ++inside;
        }
      }
      std::uint8_t* p = &out[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + px) * 4];
      if (inside == 0) continue;  // fully transparent, already zero
      const float n = static_cast<float>(inside);
      const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      };
      p[0] = byte(sum.r / n);
      p[1] = byte(sum.g / n);
      p[2] = byte(sum.b / n);
      p[3] = byte(n / static_cast<float>(kSub * kSub));
    }
  }
  return out;
}

}  // namespace tools
