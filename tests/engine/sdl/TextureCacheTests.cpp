// Mipmap levels are made on the CPU; they must match what the GL driver made
// before, rounding included, and never bleed one channel into the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/sdl/TextureCache.h"

namespace {

std::uint32_t Rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

}  // namespace

TEST(Mipmap, HalvingAveragesPairsAcrossThenDownRoundingUp) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<std::uint32_t> src;  // bottom row first
    int outW, outH;
    std::vector<std::uint32_t> want;
  };
  const std::vector<Case> cases = {
      // r: a quarter rounds up twice to 1; g: full stays full (no carry into b);
      // b: 15 and 35 give 25; a: 1.5 -> 2 and 3.5 -> 4 give 3.
      {"2x2",
       2,
       2,
       {Rgba(0, 255, 10, 1), Rgba(1, 255, 20, 2), Rgba(0, 255, 30, 3), Rgba(0, 255, 40, 4)},
       1,
       1,
       {Rgba(1, 255, 25, 3)}},
      {"a side of one", 1, 2, {Rgba(10, 0, 0, 255), Rgba(21, 0, 0, 255)}, 1, 1, {Rgba(16, 0, 0, 255)}},
      // An odd width drops its last column, as GL sizes levels.
      {"odd width", 3, 1, {Rgba(0, 0, 0, 0), Rgba(100, 0, 0, 0), Rgba(255, 255, 255, 255)}, 1, 1, {Rgba(50, 0, 0, 0)}},
      {"4x2 keeps the blocks apart",
       4,
       2,
       {Rgba(0, 0, 0, 0), Rgba(0, 0, 0, 0), Rgba(200, 0, 0, 0), Rgba(200, 0, 0, 0), Rgba(0, 0, 0, 0), Rgba(0, 0, 0, 0),
        Rgba(200, 0, 0, 0), Rgba(200, 0, 0, 0)},
       2,
       1,
       {Rgba(0, 0, 0, 0), Rgba(200, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> got = engine::sdl::HalveRgba(c.src, c.w, c.h, w, h);
    EXPECT_EQ(w, c.outW);
    EXPECT_EQ(h, c.outH);
    EXPECT_EQ(got, c.want);
  }
}
