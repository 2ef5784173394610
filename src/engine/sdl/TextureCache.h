// GL copies of the engine's textures, uploaded on first use and again when
// a texture's version changes; freed once the engine texture is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Render.h"
#include "engine/sdl/GlApi.h"

namespace engine::sdl {

// The next smaller mipmap level of RGBA pixels (row 0 first): each texel the
// mean of a 2x2 block, taken as the software GL driver takes it (pairs
// across, then the two down, each halving rounded up), so textures look as
// they did when the driver made the levels. Sizes halve rounding down; a
// side of 1 stays 1.
std::vector<std::uint32_t> HalveRgba(const std::vector<std::uint32_t>& src, int w, int h, int& outW, int& outH);

class TextureCache {
 public:
  explicit TextureCache(const GlApi& gl) : gl_(gl) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture for this engine texture (a white one for null); with
  // `opaque`, whether every one of its pixels is fully opaque. It reads all
  // its levels, unless `enlargedBinds` says that BindEnlarged chooses.
  GLuint Get(const std::shared_ptr<engine::Texture>& texture, bool* opaque = nullptr, bool enlargedBinds = false);
  GLuint White();
  // Where a texture is only ever enlarged on screen, its smaller levels go
  // unread and the plain filter gives the same pixels for much less work in
  // a software driver. Binds `id` (from Get) with that choice.
  void BindEnlarged(GLuint id, bool enlarged);
  // Frees GL textures whose engine texture no longer exists.
  void Collect();
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<engine::Texture> source;
    GLuint id = 0;
    std::uint64_t version = 0;
    bool linear = true;
    bool opaque = false;
    bool levelsSkipped = false;  // the minifying filter reads level 0 alone
  };
  void Upload(const engine::Texture& t, Entry& e, bool fresh);
  void SkipLevels(Entry& e, bool skip);

  const GlApi& gl_;
  std::unordered_map<const engine::Texture*, Entry> entries_;
  std::unordered_map<GLuint, Entry*> byId_;  // entries stay put in the map
  GLuint white_ = 0;
};

}  // namespace engine::sdl
