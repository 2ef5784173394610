/*
 * Keeps one GL texture per engine texture, keyed by the engine object's address. Get is the way
 * in: it uploads on a miss, uploads again into the same GL name when the version or filtering
 * changed, and uses a weak reference to notice that an address now belongs to another texture. A
 * second map from GL name to entry lets BindEnlarged find the filter state, so both maps must be
 * changed together. Collect drops entries whose engine texture has expired.
 */
#include "engine/sdl/TextureCache.h"

#include <algorithm>
#include <vector>

namespace engine::sdl {

std::vector<std::uint32_t> HalveRgba(const std::vector<std::uint32_t>& src, int w, int h, int& outW, int& outH) {
  outW = std::max(w / 2, 1);
  outH = std::max(h / 2, 1);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH));
  auto at = [&](int x, int y) {
    // Clamping repeats the edge when a side is 1. A width of 5 halves to 2, so its last column is
    // not read.
    return src[static_cast<std::size_t>(std::min(y, h - 1)) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(std::min(x, w - 1))];
  };
  for (int y = 0; y < outH; ++y) {
    for (int x = 0; x < outW; ++x) {
      const std::uint32_t p[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                  at(2 * x + 1, 2 * y + 1)};
      std::uint32_t mixed = 0;
      for (int c = 0; c < 32; c += 8) {
        auto ch = [c](std::uint32_t v) { return (v >> c) & 0xFFu; };
        // Rounding up twice differs from a plain mean: channel values 0, 0, 0, 1 give low 0 and
        // high 1, then 1, not 0.
        const std::uint32_t low = (ch(p[0]) + ch(p[1]) + 1) / 2, high = (ch(p[2]) + ch(p[3]) + 1) / 2;
        mixed |= ((low + high + 1) / 2) << c;
      }
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(outW) + static_cast<std::size_t>(x)] = mixed;
    }
  }
  return out;
}

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) gl_.DeleteTextures(1, &e.id);
  if (white_) gl_.DeleteTextures(1, &white_);
}

// Created on first use and kept outside both maps, so Collect leaves it alone.
GLuint TextureCache::White() {
  if (!white_) {
    const std::uint32_t px[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    gl_.GenTextures(1, &white_);
    gl_.BindTexture(GL_TEXTURE_2D, white_);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  }
  return white_;
}

// Without `fresh` the GL name stays the same, so ids already handed out and the byId_ key remain
// valid. The texture is left bound.
void TextureCache::Upload(const engine::Texture& t, Entry& e, bool fresh) {
  if (fresh) gl_.GenTextures(1, &e.id);
  gl_.BindTexture(GL_TEXTURE_2D, e.id);
  const bool mip = t.filterLinear;
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.filterLinear ? GL_LINEAR : GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mip ? GL_LINEAR_MIPMAP_LINEAR : (t.filterLinear ? GL_LINEAR : GL_NEAREST));
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Row 0 is the bottom row in both the engine and GL.
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.Pixels().data());
  // The smaller levels are averaged here: a software GL driver pays for
  // glGenerateMipmap with a shader compile and a draw per level.
  if (mip) {
    std::vector<std::uint32_t> level = t.Pixels();
    int w = t.Width(), h = t.Height();
    // The chain has to reach 1x1 or GL treats the mipmapped texture as incomplete: 8x2 yields 4x1,
    // 2x1 and 1x1 as levels 1 to 3.
    for (GLint n = 1; w > 1 || h > 1; ++n) {
      int halfW = 0, halfH = 0;
      level = HalveRgba(level, w, h, halfW, halfH);
      w = halfW;
      h = halfH;
      gl_.TexImage2D(GL_TEXTURE_2D, n, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
  }
  e.version = t.Version();
  e.linear = t.filterLinear;
  // The minifying filter set above reads all levels again, so the flag must follow it.
  e.levelsSkipped = false;
  // Alpha is the top byte of each pixel.
  e.opaque = std::all_of(t.Pixels().begin(), t.Pixels().end(), [](std::uint32_t px) { return (px >> 24) == 0xFF; });
}

GLuint TextureCache::Get(const std::shared_ptr<engine::Texture>& texture, bool* opaque, bool enlargedBinds) {
  // This answer stands for the white texture; the other paths overwrite it.
  if (opaque) *opaque = true;
  if (!texture) return White();
  auto it = entries_.find(texture.get());
  if (it != entries_.end() && it->second.source.lock() != texture) {
    // Same address, another texture: the old one is gone.
    byId_.erase(it->second.id);
    // GL may hand a deleted name out again, so no byId_ entry may remain under it.
    gl_.DeleteTextures(1, &it->second.id);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    Entry e;
    e.source = texture;
    Upload(*texture, e, true);
    if (opaque) *opaque = e.opaque;
    // The pointer must be to the stored entry, not the local copy; unordered_map keeps elements in
    // place when it rehashes.
    Entry& kept = entries_.emplace(texture.get(), e).first->second;
    byId_[kept.id] = &kept;
    return kept.id;
  }
  Entry& e = it->second;
  if (e.version != texture->Version() || e.linear != texture->filterLinear) Upload(*texture, e, false);
  // An earlier BindEnlarged may have left the filter on level 0, while this caller expects all
  // levels. The bind is needed because SkipLevels changes whichever texture is bound.
  if (!enlargedBinds && e.levelsSkipped) {
    gl_.BindTexture(GL_TEXTURE_2D, e.id);
    SkipLevels(e, false);
  }
  if (opaque) *opaque = e.opaque;
  return e.id;
}

void TextureCache::BindEnlarged(GLuint id, bool enlarged) {
  gl_.BindTexture(GL_TEXTURE_2D, id);
  const auto it = byId_.find(id);
  // The white texture is not in byId_, and unfiltered textures have no smaller levels; both are
  // simply bound.
  if (it == byId_.end() || !it->second->linear) return;  // no levels to skip
  SkipLevels(*it->second, enlarged);
}

// Expects the entry's texture to be bound and to have been uploaded with its mipmap levels.
void TextureCache::SkipLevels(Entry& e, bool skip) {
  if (e.levelsSkipped == skip) return;  // each change makes the driver look at the texture again
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, skip ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
  e.levelsSkipped = skip;
}

void TextureCache::Collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      byId_.erase(it->second.id);
      gl_.DeleteTextures(1, &it->second.id);
      // Erasing returns the next iterator, so the loop advances itself only when it keeps an
      // entry.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::sdl
