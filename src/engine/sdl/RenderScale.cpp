#include "engine/sdl/RenderScale.h"

#include <algorithm>
#include <cmath>

#include "engine/sdl/QuadBatch.h"

namespace engine::sdl {

void RenderScale::Reset(float deviceRatio) {
  ratio_ = std::isfinite(deviceRatio) && deviceRatio > 1.0f ? deviceRatio : 1.0f;
  cap_ = std::min(ratio_, 1.5f);
  density_ = cap_;
  sum_ = 0;
  count_ = 0;
}

void RenderScale::Frame(double seconds) {
  if (!(seconds > 0) || seconds > 0.25 || ratio_ <= 1.0f) return;
  sum_ += seconds;
  if (++count_ < kWindow) return;
  const double mean = sum_ / count_;
  sum_ = 0;
  count_ = 0;
  if (mean > kSlowSeconds) {
    density_ = std::max(1.0f, density_ - kStep);
  } else if (mean < kQuickSeconds) {
    density_ = std::min(cap_, density_ + kStep);
  }
}

WorldTarget::~WorldTarget() { Release(); }

bool WorldTarget::Supported(const GlApi& gl) {
  return gl.flavour != GlFlavour::Legacy21 && gl.GenFramebuffers && gl.BindFramebuffer && gl.FramebufferTexture2D &&
         gl.FramebufferRenderbuffer && gl.CheckFramebufferStatus && gl.DeleteFramebuffers && gl.GenRenderbuffers &&
         gl.BindRenderbuffer && gl.RenderbufferStorage && gl.DeleteRenderbuffers;
}

void WorldTarget::Release() {
  if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
  if (colour_) gl_.DeleteTextures(1, &colour_);
  if (depth_) gl_.DeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
  w_ = h_ = 0;
}

bool WorldTarget::Begin(int w, int h) {
  if (broken_ || w < 1 || h < 1 || !Supported(gl_)) return false;
  if (!framebuffer_ || w != w_ || h != h_) {
    Release();
    gl_.GenFramebuffers(1, &framebuffer_);
    gl_.GenTextures(1, &colour_);
    gl_.GenRenderbuffers(1, &depth_);
    gl_.BindTexture(GL_TEXTURE_2D, colour_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
      Release();
      broken_ = true;  // not on this driver: the world is drawn directly from now on
      return false;
    }
    w_ = w;
    h_ = h;
  }
  gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl_.Viewport(0, 0, w, h);
  return true;
}

void WorldTarget::End(QuadBatch& quads, int screenW, int screenH) {
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.Viewport(0, 0, screenW, screenH);
  float proj[16];
  OrthoMatrix(0, static_cast<float>(screenW), 0, static_cast<float>(screenH), -1, 1, proj);
  const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
  QuadVertex q[4] = {};
  const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {0, h, 0, 1}, {w, h, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    q[i].x = corners[i][0];
    q[i].y = corners[i][1];
    q[i].u = corners[i][2];
    q[i].v = corners[i][3];
    q[i].r = q[i].g = q[i].b = q[i].a = 255;
  }
  // Every pixel is covered and opaque: nothing to blend with, no clear first.
  gl_.Disable(GL_BLEND);
  quads.Begin(proj);
  quads.Add(colour_, q);
  quads.Flush();
  gl_.Enable(GL_BLEND);
}

}  // namespace engine::sdl
