#include "engine/sdl/TextureCache.h"

namespace engine::sdl {

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) gl_.DeleteTextures(1, &e.id);
  if (white_) gl_.DeleteTextures(1, &white_);
}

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

void TextureCache::Upload(const engine::Texture& t, Entry& e, bool fresh) {
  if (fresh) gl_.GenTextures(1, &e.id);
  gl_.BindTexture(GL_TEXTURE_2D, e.id);
  const bool mip = t.filterLinear && gl_.GenerateMipmap;
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.filterLinear ? GL_LINEAR : GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mip ? GL_LINEAR_MIPMAP_LINEAR : (t.filterLinear ? GL_LINEAR : GL_NEAREST));
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Row 0 is the bottom row in both the engine and GL.
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.Pixels().data());
  if (mip) gl_.GenerateMipmap(GL_TEXTURE_2D);
  e.version = t.Version();
  e.linear = t.filterLinear;
}

GLuint TextureCache::Get(const std::shared_ptr<engine::Texture>& texture) {
  if (!texture) return White();
  auto it = entries_.find(texture.get());
  if (it != entries_.end() && it->second.source.lock() != texture) {
    // Same address, another texture: the old one is gone.
    gl_.DeleteTextures(1, &it->second.id);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    Entry e;
    e.source = texture;
    Upload(*texture, e, true);
    return entries_.emplace(texture.get(), e).first->second.id;
  }
  Entry& e = it->second;
  if (e.version != texture->Version() || e.linear != texture->filterLinear) Upload(*texture, e, false);
  return e.id;
}

void TextureCache::Collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      gl_.DeleteTextures(1, &it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::sdl
