// Fonts are read once: every size and the bold look are opened from the
// bytes read at the start, so text keeps working whatever happens to the
// files afterwards.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/sdl/GlApi.h"
#include "engine/sdl/GlyphAtlas.h"

namespace {

// A hidden window with a GL context, for the atlas's texture.
class FontAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("atlas", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(gl_.Load(engine::sdl::GlFlavour::Core33, error)) << error;
  }
  void TearDown() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    TTF_Quit();
    SDL_Quit();
  }
  engine::sdl::GlApi gl_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace

TEST_F(FontAtlas, EverySizeAndBoldComeFromOneReadOfTheFile) {
  const engine::sdl::FontFiles found = engine::sdl::FontFiles::Find("");
  ASSERT_TRUE(found.regular) << "no system font (fonts-dejavu-core)";
  const std::filesystem::path copy = std::filesystem::path(::testing::TempDir()) / "tower-atlas-font.ttf";
  std::filesystem::copy_file(found.regularPath, copy, std::filesystem::copy_options::overwrite_existing);

  engine::sdl::FontFiles fonts = engine::sdl::FontFiles::Find(copy.string());
  EXPECT_TRUE(fonts.errors.empty());
  EXPECT_EQ(fonts.regular, fonts.bold) << "one file for both looks is read once";
  EXPECT_TRUE(fonts.fakeBold);
  std::filesystem::remove(copy);

  engine::sdl::GlyphAtlas atlas(gl_);
  ASSERT_TRUE(atlas.Init(std::move(fonts)));
  for (int px : {12, 20, 48, 100}) {
    for (bool bold : {false, true}) {
      SCOPED_TRACE(std::to_string(px) + (bold ? " bold" : ""));
      const engine::sdl::Glyph g = atlas.Get(U'W', px, bold);
      EXPECT_GT(g.width, 0);
      EXPECT_GT(g.advance, 0);
      EXPECT_GT(atlas.Ascent(px, bold), 0);
    }
  }
  // Bold by style is wider than the regular cut at the same size.
  EXPECT_GT(atlas.Width(U"WWWW", 48, true), atlas.Width(U"WWWW", 48, false));
}

TEST_F(FontAtlas, AnUnreadableFontFileFallsBackToTheSystemFont) {
  const engine::sdl::FontFiles fonts = engine::sdl::FontFiles::Find("/nonexistent/font.ttf");
  ASSERT_EQ(fonts.errors.size(), 1u);
  EXPECT_NE(fonts.errors[0].find("--font: cannot read /nonexistent/font.ttf"), std::string::npos);
  ASSERT_TRUE(fonts.regular) << "no system font (fonts-dejavu-core)";
  EXPECT_NE(fonts.regularPath, "/nonexistent/font.ttf");
  engine::sdl::GlyphAtlas atlas(gl_);
  EXPECT_TRUE(atlas.Init(fonts));
  EXPECT_GT(atlas.Get(U'A', 24, true).width, 0);
}

// The atlas starts short and grows when full: queued text is drawn first,
// and every glyph handed out afterwards lies inside the grown texture.
TEST_F(FontAtlas, AFullAtlasGrowsAndKeepsHandingOutWholeGlyphs) {
  engine::sdl::GlyphAtlas atlas(gl_);
  ASSERT_TRUE(atlas.Init(engine::sdl::FontFiles::Find(""))) << "no system font (fonts-dejavu-core)";
  int resets = 0;
  atlas.beforeReset = [&] { ++resets; };
  const std::u32string letters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int px : {200, 260, 320}) {
    for (char32_t c : letters) {
      const engine::sdl::Glyph g = atlas.Get(c, px, false);
      ASSERT_GT(g.width, 0);
      EXPECT_GE(g.u0, 0.0f);
      EXPECT_GE(g.v0, 0.0f);
      EXPECT_LE(g.u1, 1.0f);
      EXPECT_LE(g.v1, 1.0f);
      EXPECT_LT(g.v0, g.v1);
    }
  }
  EXPECT_GE(resets, 2) << "that much text should have grown the texture more than once";
}
