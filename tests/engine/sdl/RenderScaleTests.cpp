#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/sdl/GlApi.h"
#include "engine/sdl/QuadBatch.h"
#include "engine/sdl/RenderScale.h"

using engine::sdl::RenderScale;

namespace {

void Frames(RenderScale& s, int n, double seconds) {
  for (int i = 0; i < n; ++i) s.Frame(seconds);
}

}  // namespace

TEST(RenderScale, StartsAtOneAndAHalfPixelsPerPointOrTheScreensOwnWhenLess) {
  struct Case {
    float ratio, density, fraction;
  };
  const Case cases[] = {
      {3, 1.5f, 0.5f}, {2, 1.5f, 0.75f}, {1.25f, 1.25f, 1},
      {1, 1, 1},       {0.5f, 1, 1},     {std::numeric_limits<float>::quiet_NaN(), 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ratio);
    RenderScale s;
    s.Reset(k.ratio);
    EXPECT_FLOAT_EQ(s.Density(), k.density);
    EXPECT_FLOAT_EQ(s.Fraction(), k.fraction);
  }
}

TEST(RenderScale, SlowFramesLowerItToOneAtTheLeastAndQuickOnesRaiseItBackToTheStart) {
  RenderScale s;
  s.Reset(3);
  Frames(s, RenderScale::kWindow - 1, 1.0 / 30);
  EXPECT_FLOAT_EQ(s.Density(), 1.5f) << "judged on a whole run of frames";
  s.Frame(1.0 / 30);
  EXPECT_FLOAT_EQ(s.Density(), 1.25f);
  Frames(s, 10 * RenderScale::kWindow, 1.0 / 20);
  EXPECT_FLOAT_EQ(s.Density(), 1.0f) << "never below one pixel per point";

  Frames(s, RenderScale::kWindow, 1.0 / 55);
  EXPECT_FLOAT_EQ(s.Density(), 1.0f) << "between slow and quick: kept";
  Frames(s, RenderScale::kWindow, 1.0 / 60);
  EXPECT_FLOAT_EQ(s.Density(), 1.25f);
  Frames(s, 10 * RenderScale::kWindow, 1.0 / 60);
  EXPECT_FLOAT_EQ(s.Density(), 1.5f) << "never above where it started";
}

namespace {

// A window of 60 Hz frames of which `late` were shown a refresh late.
void Window(RenderScale& s, int late) {
  for (int i = 0; i < RenderScale::kWindow; ++i) s.Frame(i < late ? 2.0 / 60 : 1.0 / 60);
}

}  // namespace

TEST(RenderScale, AFewFramesThatMissTheRefreshLowerItThoughTheMeanLooksFine) {
  struct Case {
    int late;
    float density;
  };
  // A few late frames in a window still average well under the slow mean.
  for (const Case k :
       {Case{0, 1.5f}, Case{RenderScale::kLateFrames - 1, 1.5f}, Case{RenderScale::kLateFrames, 1.25f}}) {
    SCOPED_TRACE(k.late);
    RenderScale s;
    s.Reset(3);
    Window(s, k.late);
    EXPECT_FLOAT_EQ(s.Density(), k.density);
  }
}

namespace {

// From 1.5: a window with late frames steps down, and the first wait passes
// before 1.5 is tried again.
void ExpectsTheFirstWait(RenderScale& s) {
  Window(s, RenderScale::kLateFrames);
  ASSERT_FLOAT_EQ(s.Density(), 1.25f);
  for (int i = 1; i < RenderScale::kFirstHold; ++i) Window(s, 0);
  EXPECT_FLOAT_EQ(s.Density(), 1.25f);
  Window(s, 0);
  EXPECT_FLOAT_EQ(s.Density(), 1.5f);
}

}  // namespace

TEST(RenderScale, ADensityGivenUpWaitsBeforeItIsTriedAgainLongerEachTimeItFailsAtOnce) {
  RenderScale s;
  s.Reset(3);
  Frames(s, 10 * RenderScale::kWindow, 1.0 / 20);
  ASSERT_FLOAT_EQ(s.Density(), 1.0f);
  int hold = RenderScale::kFirstHold;
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    Window(s, 0);
    ASSERT_FLOAT_EQ(s.Density(), 1.25f) << "tried again once the wait is over";
    Window(s, RenderScale::kLateFrames);
    ASSERT_FLOAT_EQ(s.Density(), 1.0f);
    for (int i = 1; i < hold; ++i) Window(s, 0);
    EXPECT_FLOAT_EQ(s.Density(), 1.0f) << "held off for " << hold << " windows";
    hold *= 2;
  }
  // A step up that holds ends the lengthening: a later slowdown (the machine
  // got busier) waits the first length again.
  for (int i = 0; i < 3; ++i) Window(s, 0);
  ASSERT_FLOAT_EQ(s.Density(), 1.5f);
  ExpectsTheFirstWait(s);
}

TEST(RenderScale, ANewScreenForgetsTheWaits) {
  RenderScale s;
  s.Reset(3);
  Frames(s, 10 * RenderScale::kWindow, 1.0 / 20);
  for (int attempt = 0; attempt < 3; ++attempt) {
    Window(s, 0);
    Window(s, RenderScale::kLateFrames);
  }
  s.Reset(3);
  EXPECT_FLOAT_EQ(s.Density(), 1.5f);
  ExpectsTheFirstWait(s);
}

TEST(RenderScale, StallsAndJunkIntervalsDoNotCount) {
  RenderScale s;
  s.Reset(2);
  // A hidden tab's gap between two frames, and times that cannot be.
  for (double t : {5.0, 0.3, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) Frames(s, RenderScale::kWindow, t);
  EXPECT_FLOAT_EQ(s.Density(), 1.5f);
  // A screen without extra density never changes.
  s.Reset(1);
  Frames(s, 5 * RenderScale::kWindow, 1.0 / 10);
  EXPECT_FLOAT_EQ(s.Density(), 1.0f);
}

namespace {

// A hidden window's GL 3.3 context with the vertex array every core draw needs.
class WorldTargetWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("target", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(gl_.Load(engine::sdl::GlFlavour::Core33, error)) << error;
    ASSERT_TRUE(engine::sdl::WorldTarget::Supported(gl_));
    gl_.GenVertexArrays(1, &vertexArray_);
    gl_.BindVertexArray(vertexArray_);
    scissor_ = reinterpret_cast<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>(SDL_GL_GetProcAddress("glScissor"));
    ASSERT_NE(scissor_, nullptr);
  }
  void TearDown() override {
    if (vertexArray_) gl_.DeleteVertexArrays(1, &vertexArray_);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  // Paints only the w x h corner the world is drawn in, as a real frame does:
  // its left half in one colour, its right half in another.
  void PaintCorner(int w, int h, engine::Color left, engine::Color right) {
    gl_.Enable(GL_SCISSOR_TEST);
    scissor_(0, 0, w / 2, h);
    gl_.ClearColor(left.r, left.g, left.b, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    scissor_(w / 2, 0, w - w / 2, h);
    gl_.ClearColor(right.r, right.g, right.b, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    gl_.Disable(GL_SCISSOR_TEST);
  }
  std::vector<std::uint8_t> Screen() {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW * kH * 4));
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  static constexpr int kW = 120, kH = 60;
  engine::sdl::GlApi gl_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GLuint vertexArray_ = 0;
  void(APIENTRY* scissor_)(GLint, GLint, GLsizei, GLsizei) = nullptr;
};

}  // namespace

// Each frame's world, whatever its size, is stretched over the whole screen
// and nothing of an earlier, larger frame shows: not in the target's unused
// part, not filtered in along the top and right edges.
TEST_F(WorldTargetWindow, EachSizeFillsTheScreenWithItsOwnPictureOnly) {
  struct Case {
    const char* what;
    int w, h;
    engine::Color left, right;
  };
  const Case cases[] = {
      {"full size", kW, kH, {1, 0, 0, 1}, {0, 1, 1, 1}},
      {"a half, repeated pixels", kW / 2, kH / 2, {0, 1, 0, 1}, {1, 0, 1, 1}},
      {"two thirds, filtered", kW * 2 / 3, kH * 2 / 3, {0, 0, 1, 1}, {1, 1, 0, 1}},
      {"full size again", kW, kH, {1, 1, 0, 1}, {0, 0, 1, 1}},
      {"under half: a target of its own", kW / 3, kH / 3, {1, 0, 1, 1}, {0, 1, 0, 1}},
  };
  engine::sdl::WorldTarget target(gl_);
  auto near = [](const std::uint8_t* p, engine::Color c) {
    return std::abs(p[0] - engine::sdl::ToByte(c.r)) <= 1 && std::abs(p[1] - engine::sdl::ToByte(c.g)) <= 1 &&
           std::abs(p[2] - engine::sdl::ToByte(c.b)) <= 1;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(target.Begin(k.w, k.h));
    PaintCorner(k.w, k.h, k.left, k.right);
    target.End(kW, kH);
    const std::vector<std::uint8_t> px = Screen();
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (std::abs(x - kW / 2) < 3) continue;  // where the two halves meet
        wrong += near(&px[static_cast<std::size_t>((y * kW + x) * 4)], x < kW / 2 ? k.left : k.right) ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels off";
  }
}
