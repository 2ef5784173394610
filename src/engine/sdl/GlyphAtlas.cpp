#include "engine/sdl/GlyphAtlas.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine::sdl {
namespace {

constexpr int kPad = 1;
constexpr int kWhiteBlock = 4;
constexpr int kFirstHeight = 512;

// Path of the best match for the family at this weight, or "" when fontconfig has nothing.
#ifndef __EMSCRIPTEN__
std::string MatchFont(FcConfig* config, const char* family, int weight) {
  std::string path;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}
#endif

// The whole file, or null when it cannot be read or is far too big for a font.
std::shared_ptr<const std::vector<unsigned char>> ReadFile(const std::string& path) {
  constexpr std::streamoff kMaxBytes = 256 << 20;
  if (path.empty()) return nullptr;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kMaxBytes) return nullptr;
  auto bytes = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) return nullptr;
  return bytes;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    if (!ok || c > 0x10FFFF) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

FontFiles FontFiles::Find(const std::string& fontFile) {
  FontFiles f;
  if (!fontFile.empty()) {
    f.regular = ReadFile(fontFile);
    if (f.regular) {
      f.regularPath = f.boldPath = fontFile;
      f.bold = f.regular;
      f.fakeBold = true;
      return f;
    }
    f.errors.push_back("--font: cannot read " + fontFile + "; using the default font");
  }
#ifndef __EMSCRIPTEN__
  // One configuration for both looks: loading it is most of fontconfig's cost.
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    f.regularPath = MatchFont(config, "DejaVu Sans", FC_WEIGHT_REGULAR);
    f.boldPath = MatchFont(config, "DejaVu Sans", FC_WEIGHT_BOLD);
    FcConfigDestroy(config);
  }
#endif  // the browser has no font folders: the page packs the font and passes its path
  f.regular = ReadFile(f.regularPath);
  f.bold = f.boldPath == f.regularPath ? f.regular : ReadFile(f.boldPath);
  if (!f.bold) {
    f.boldPath = f.regularPath;
    f.bold = f.regular;
    f.fakeBold = true;
  }
  if (!f.regular) {
    FontFiles none;
    none.errors = std::move(f.errors);
    none.errors.push_back("no font found (install fonts-dejavu-core or pass --font FILE): text is not drawn");
    return none;
  }
  return f;
}

std::shared_future<FontFiles> FontFiles::FindInBackground(const std::string& fontFile) {
#ifdef __EMSCRIPTEN__
  // The browser build has no threads, and a failed async start there waits
  // for itself forever: find the font when it is first asked for.
  return std::async(std::launch::deferred, &FontFiles::Find, fontFile).share();
#endif
  try {
    return std::async(std::launch::async, &FontFiles::Find, fontFile).share();
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, &FontFiles::Find, fontFile).share();  // found when first asked for
  }
}

GlyphAtlas::~GlyphAtlas() {
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  if (texture_) gl_.DeleteTextures(1, &texture_);
}

bool GlyphAtlas::Init(FontFiles fonts) {
  files_ = std::move(fonts);
  problems_ = files_.errors;
  regularPath_ = files_.regular ? files_.regularPath : std::string();

  GLint maxSize = 0;
  gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // As wide as it may be, so glyphs sit where they always have, but short at
  // first (a software driver clears every new texture) and taller when full.
  width_ = maxHeight_ = std::clamp(static_cast<int>(maxSize), 256, 2048);
  height_ = std::min(kFirstHeight, maxHeight_);
  gl_.GenTextures(1, &texture_);
  gl_.BindTexture(GL_TEXTURE_2D, texture_);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Left undefined: only texels written below are ever sampled.
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  Reset();
  if (HasFont() && !Font(32, false)) {
    problems_.push_back("cannot open the font " + regularPath_ + ": " + TTF_GetError());
    regularPath_.clear();
  }
  return HasFont();
}

void GlyphAtlas::Reset() {
  glyphs_.clear();
  // The white block for untextured shapes, ringed by clear texels on the sides that face glyphs.
  std::vector<std::uint32_t> block(static_cast<std::size_t>(kWhiteBlock + kPad) * (kWhiteBlock + kPad), 0x00FFFFFFu);
  for (int y = 0; y < kWhiteBlock; ++y) {
    for (int x = 0; x < kWhiteBlock; ++x) block[static_cast<std::size_t>(y * (kWhiteBlock + kPad) + x)] = 0xFFFFFFFFu;
  }
  gl_.BindTexture(GL_TEXTURE_2D, texture_);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteBlock + kPad, kWhiteBlock + kPad, GL_RGBA, GL_UNSIGNED_BYTE,
                    block.data());
  whiteU_ = (kWhiteBlock * 0.5f) / static_cast<float>(width_);
  whiteV_ = (kWhiteBlock * 0.5f) / static_cast<float>(height_);
  shelfX_ = kWhiteBlock + kPad;
  shelfY_ = 0;
  shelfH_ = kWhiteBlock;
}

int GlyphAtlas::ClampPx(float px) {
  if (!(px > 0.0f)) return 4;
  return std::clamp(static_cast<int>(std::lround(std::min(px, 1000.0f))), 4, 320);
}

TTF_Font* GlyphAtlas::Font(int px, bool bold) {
  if (!HasFont()) return nullptr;
  const auto key = std::make_pair(px, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (fonts_.size() >= 24) {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
  }
  const std::vector<unsigned char>& bytes = bold ? *files_.bold : *files_.regular;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!f) return nullptr;
  if (bold && files_.fakeBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
#ifdef __EMSCRIPTEN__
  // A phone's dense screen needs no hinting, and fitting every glyph to the
  // pixel grid is most of what loading one costs the page's first frame.
  TTF_SetFontHinting(f, TTF_HINTING_NONE);
#else
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
#endif
  fonts_[key] = f;
  return f;
}

int GlyphAtlas::Ascent(int px, bool bold) {
  TTF_Font* f = Font(px, bold);
  return f ? TTF_FontAscent(f) : px;
}

int GlyphAtlas::LineSkip(int px, bool bold) {
  TTF_Font* f = Font(px, bold);
  return f ? TTF_FontLineSkip(f) : px;
}

int GlyphAtlas::Kerning(char32_t previous, char32_t c, int px, bool bold) {
  TTF_Font* f = Font(px, bold);
  if (!f || previous == 0) return 0;
  const int k = TTF_GetFontKerningSizeGlyphs32(f, previous, c);
  return k > -px && k < px ? k : 0;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  if (w + kPad > width_ || h + kPad > height_) return false;
  if (shelfX_ + w + kPad > width_) {
    shelfY_ += shelfH_ + kPad;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + kPad > height_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kPad;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

Glyph GlyphAtlas::Get(char32_t c, int px, bool bold) {
  const Key key{c, px, bold};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph g;
  TTF_Font* f = Font(px, bold);
  if (!f) return g;
  if (!TTF_GlyphIsProvided32(f, c)) {
    if (c == U'?') return g;
    return glyphs_[key] = Get(U'?', px, bold);
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
  g.advance = advance;
  if (c == U' ' || c == U'\t' || c == U'\n') return glyphs_[key] = g;

  // Blended glyphs come as 32-bit pixels; their alpha is read where the
  // format keeps it, with no conversion of the surface (whose blitters the
  // browser build would otherwise carry).
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, c, SDL_Color{255, 255, 255, 255});
  if (!s) return glyphs_[key] = g;
  if (s->format->BytesPerPixel != 4 || s->format->Amask == 0 || SDL_LockSurface(s) != 0) {
    SDL_FreeSurface(s);
    return glyphs_[key] = g;
  }
  const Uint32 amask = s->format->Amask;
  const Uint8 ashift = s->format->Ashift;
  auto alpha = [&](int x, int y) -> std::uint32_t {
    Uint32 p;
    std::memcpy(&p, static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4, sizeof p);
    return (p & amask) >> ashift;
  };
  // Crop to the covered pixels; SDL_ttf puts the pen at max(0, -minx) and the baseline at the ascent.
  int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      if (alpha(x, y) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) {
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return glyphs_[key] = g;
  }
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  int ax = 0, ay = 0;
  if (!Place(w, h, ax, ay)) {
    if (beforeReset) beforeReset();
    if (height_ < maxHeight_) {
      height_ = std::min(height_ * 2, maxHeight_);
      gl_.BindTexture(GL_TEXTURE_2D, texture_);
      gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    Reset();
    if (!Place(w, h, ax, ay)) {
      SDL_UnlockSurface(s);
      SDL_FreeSurface(s);
      return g;  // larger than the whole atlas
    }
  }
  // The glyph with a ring of clear texels, which is all that filtering reads
  // beyond its edges (the atlas itself is never cleared). The ring lies in
  // the padding between glyphs, or off the texture's edge, where it is cut.
  const int rx0 = std::max(ax - 1, 0), ry0 = std::max(ay - 1, 0);
  const int rx1 = std::min(ax + w + 1, width_), ry1 = std::min(ay + h + 1, height_);
  const int rw = rx1 - rx0, rh = ry1 - ry0;
  std::vector<std::uint32_t> bitmap(static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh), 0x00FFFFFFu);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = alpha(x0 + x, y0 + y) & 0xFFu;
      bitmap[static_cast<std::size_t>((ay - ry0 + y) * rw + (ax - rx0 + x))] = 0x00FFFFFFu | (a << 24);
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  gl_.BindTexture(GL_TEXTURE_2D, texture_);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.TexSubImage2D(GL_TEXTURE_2D, 0, rx0, ry0, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.data());
  const float invW = 1.0f / static_cast<float>(width_), invH = 1.0f / static_cast<float>(height_);
  g.u0 = static_cast<float>(ax) * invW;
  g.v0 = static_cast<float>(ay) * invH;
  g.u1 = static_cast<float>(ax + w) * invW;
  g.v1 = static_cast<float>(ay + h) * invH;
  g.width = w;
  g.height = h;
  g.left = x0 - std::max(0, -minx);
  g.top = TTF_FontAscent(f) - y0;
  return glyphs_[key] = g;
}

float GlyphAtlas::Width(const std::u32string& chars, int px, bool bold) {
  float w = 0;
  char32_t prev = 0;
  for (char32_t c : chars) {
    w += static_cast<float>(Kerning(prev, c, px, bold) + Get(c, px, bold).advance);
    prev = c;
  }
  return w;
}

std::vector<TextLine> GlyphAtlas::BreakLines(std::string_view utf8, int px, bool bold, float maxWidth) {
  std::vector<TextLine> lines;
  const std::u32string all = DecodeUtf8(utf8);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    std::u32string para = all.substr(start, end - start);
    if (!para.empty() && para.back() == U'\r') para.pop_back();
    // Greedy word wrap inside the paragraph.
    while (true) {
      const float w = Width(para, px, bold);
      if (maxWidth <= 0 || w <= maxWidth) {
        lines.push_back({para, w});
        break;
      }
      std::size_t cut = std::u32string::npos;
      for (std::size_t i = para.find(U' '); i != std::u32string::npos; i = para.find(U' ', i + 1)) {
        if (Width(para.substr(0, i), px, bold) > maxWidth) break;
        cut = i;
      }
      if (cut == std::u32string::npos || cut == 0) {
        lines.push_back({para, w});
        break;
      }
      std::u32string head = para.substr(0, cut);
      lines.push_back({head, Width(head, px, bold)});
      para = para.substr(cut + 1);
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace engine::sdl
