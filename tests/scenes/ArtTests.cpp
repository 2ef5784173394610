// The procedural art is painted on several threads; the pictures must be the
// ones the game has always shown, pixel for pixel (fingerprints taken from
// the single-threaded painter).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Render.h"
#include "scenes/Art.h"

namespace {

// FNV-1a over the size, the pixels and the edit count.
std::uint64_t Fingerprint(const engine::Texture& t) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFFu;
      h *= 1099511628211ull;
    }
  };
  mix(static_cast<std::uint64_t>(t.Width()));
  mix(static_cast<std::uint64_t>(t.Height()));
  for (std::uint32_t p : t.Pixels()) mix(p);
  mix(t.Version());
  return h;
}

struct Expected {
  const char* name;
  std::uint64_t fingerprint;
};

void ExpectPictures(const std::vector<std::shared_ptr<engine::Material>>& materials,
                    const std::vector<Expected>& expected) {
  ASSERT_EQ(materials.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(materials[i]->name, expected[i].name);
    ASSERT_TRUE(materials[i]->texture);
    EXPECT_EQ(Fingerprint(*materials[i]->texture), expected[i].fingerprint) << std::hex;
  }
}

}  // namespace

TEST(Art, DesignsAndBackgroundsKeepTheirPixels) {
  // As a window starts: the painting is already under way on its own thread when the first scene asks.
  const ArtAhead ahead;
  ExpectPictures(DesignMaterials(), {{"Wood", 0x84e3464a95f5accfull},
                                     {"Stone", 0x4d3093c3a564f7d1ull},
                                     {"Brick", 0xd560c016e142d381ull},
                                     {"Metal", 0x5811b06f40ac905full},
                                     {"Marble", 0x96845b95b2d348a5ull},
                                     {"Ice", 0xde3bf9cdb70ad2ebull},
                                     {"Crate", 0xc3ce5b862d3ebf21ull}});
  ExpectPictures(BackgroundMaterials(),
                 {{"Sky", 0x1c2fe091e171d69eull}, {"Night", 0xd30b2027bf706fa6ull}, {"Sunset", 0xf6239f719553200full}});
}
