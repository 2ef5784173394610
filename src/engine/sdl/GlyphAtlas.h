// Text for the front end: fonts found through fontconfig (or given by a
// file), rasterized by SDL2_ttf glyph by glyph into one atlas texture, and
// broken into lines. The atlas also holds a white texel for untextured shapes.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/sdl/GlApi.h"

namespace engine::sdl {

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas texture coordinates, v0 at the bitmap's top
  int width = 0, height = 0;             // bitmap size in pixels (0: nothing to draw, e.g. a space)
  int left = 0;                          // from the pen to the bitmap's left edge
  int top = 0;                           // from the baseline up to the bitmap's top edge
  int advance = 0;
};

struct TextLine {
  std::u32string chars;
  float width = 0;  // pixels
};

// The regular and bold font files, found and read into memory once; every
// size is opened from these bytes.
struct FontFiles {
  std::string regularPath, boldPath;
  std::shared_ptr<const std::vector<unsigned char>> regular, bold;  // one buffer when one file serves both
  bool fakeBold = false;                                            // bold by style
  std::vector<std::string> errors;                                  // for the log, in order

  // `fontFile` (may be empty) overrides the fontconfig choice for both.
  static FontFiles Find(const std::string& fontFile);
  // The same on a worker thread, so it overlaps the window's start.
  static std::shared_future<FontFiles> FindInBackground(const std::string& fontFile);
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(const GlApi& gl) : gl_(gl) {}
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Takes the fonts and creates the texture. False when no font can be
  // opened: text is then not drawn. What went wrong is kept for the log
  // (it may run on a thread other than the log's).
  bool Init(FontFiles fonts);
  const std::vector<std::string>& Problems() const { return problems_; }
  bool HasFont() const { return !regularPath_.empty(); }
  const std::string& FontPath() const { return regularPath_; }

  // Sizes are whole pixels, clamped to a sane range.
  static int ClampPx(float px);
  int Ascent(int px, bool bold);
  int LineSkip(int px, bool bold);
  Glyph Get(char32_t c, int px, bool bold);
  int Kerning(char32_t previous, char32_t c, int px, bool bold);

  // Lines of `utf8` at this size: breaks at '\n' and, when maxWidth > 0,
  // between words so that no line is wider (a single long word may be).
  std::vector<TextLine> BreakLines(std::string_view utf8, int px, bool bold, float maxWidth);
  float Width(const std::u32string& chars, int px, bool bold);

  GLuint Texture() const { return texture_; }
  float WhiteU() const { return whiteU_; }
  float WhiteV() const { return whiteV_; }

  // Runs before the atlas is emptied to make room, so that queued drawing
  // that refers to the old glyphs can be drawn first.
  std::function<void()> beforeReset;

 private:
  struct Key {
    char32_t c;
    int px;
    bool bold;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.c) << 20) ^
                                        (static_cast<std::uint64_t>(k.px) << 1) ^ (k.bold ? 1u : 0u));
    }
  };
  TTF_Font* Font(int px, bool bold);
  bool Place(int w, int h, int& x, int& y);
  void Reset();

  const GlApi& gl_;
  std::string regularPath_;
  FontFiles files_;
  std::vector<std::string> problems_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::unordered_map<Key, Glyph, KeyHash> glyphs_;

  GLuint texture_ = 0;
  int width_ = 0, height_ = 0, maxHeight_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  float whiteU_ = 0, whiteV_ = 0;
};

// Code points of a UTF-8 string; bad bytes read as U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

}  // namespace engine::sdl
