/*
 * Draws the program's icon at several sizes and checks the raw pixels, four bytes each with alpha
 * last. The checks cover the tile's outline, its colours and sizes below one; they look for
 * properties of the picture, not for an exact image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "tools/IconArt.h"

namespace {

std::uint8_t Alpha(const std::vector<std::uint8_t>& px, int size, int x, int y) {
  // Rows lie one after another from the top: at size 48, pixel (1, 2) starts at byte (2 * 48 + 1)
  // * 4 = 388 and its alpha is byte 391.
  return px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 + 3];
}

TEST(IconArt, TileWithClearCornersAtEverySize) {
  for (int size : {48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const auto px = tools::DrawIcon(size);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(size) * size * 4);
    const int last = size - 1;
    EXPECT_EQ(Alpha(px, size, 0, 0), 0);
    EXPECT_EQ(Alpha(px, size, last, 0), 0);
    EXPECT_EQ(Alpha(px, size, 0, last), 0);
    EXPECT_EQ(Alpha(px, size, last, last), 0);
    EXPECT_EQ(Alpha(px, size, size / 2, size / 2), 255);
    // The rounded edge is smoothed, not stepped.
    bool partial = false;
    for (std::size_t i = 3; i < px.size(); i += 4) partial = partial || (px[i] > 0 && px[i] < 255);
    EXPECT_TRUE(partial);
  }
}

// The sky is blue and white; brick, wood and marble are what bring warm colours.
TEST(IconArt, ShowsTexturedBlocksOverTheSky) {
  const auto px = tools::DrawIcon(64);
  std::set<std::uint32_t> colours;
  std::size_t opaque = 0, warm = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    if (px[i + 3] != 255) continue;
    ++opaque;
    // Warm means red well above blue: red 200 with blue 130 counts, red 200 with blue 140 does
    // not.
    if (px[i] > px[i + 2] + 60) ++warm;
    colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
  }
  EXPECT_GT(colours.size(), 500u);  // textured, not flat fills
  // More than a tenth of the opaque pixels must be warm: of 3000, at least 301.
  EXPECT_GT(warm * 10, opaque);
}

TEST(IconArt, SizeBelowOneIsOnePixel) {
  EXPECT_EQ(tools::DrawIcon(0).size(), 4u);
  EXPECT_EQ(tools::DrawIcon(-5).size(), 4u);
}

}  // namespace
