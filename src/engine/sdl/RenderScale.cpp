#include "engine/sdl/RenderScale.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::sdl {

void RenderScale::Reset(float deviceRatio) {
  ratio_ = std::isfinite(deviceRatio) && deviceRatio > 1.0f ? deviceRatio : 1.0f;
  cap_ = std::min(ratio_, 1.5f);
  density_ = cap_;
  sum_ = 0;
  count_ = late_ = 0;
  windows_ = 0;
  raisedAt_ = -1;
  heldOff_ = 0;
  heldUntil_ = 0;
  hold_ = kFirstHold;
}

void RenderScale::Frame(double seconds) {
  if (!(seconds > 0) || seconds > 0.25 || ratio_ <= 1.0f) return;
  sum_ += seconds;
  if (seconds > kLateSeconds) ++late_;
  if (++count_ < kWindow) return;
  const double mean = sum_ / count_;
  const bool slow = mean > kSlowSeconds || late_ >= kLateFrames;
  sum_ = 0;
  count_ = late_ = 0;
  ++windows_;
  const bool justRaised = raisedAt_ == windows_ - 1;
  if (slow) {
    if (density_ <= 1.0f) return;
    heldOff_ = density_;
    heldUntil_ = windows_ + hold_;
    if (justRaised) hold_ = std::min(2 * hold_, kLongestHold);
    density_ = std::max(1.0f, density_ - kStep);
    return;
  }
  if (justRaised) hold_ = kFirstHold;  // the step up held
  if (mean < kQuickSeconds) {
    const float up = std::min(cap_, density_ + kStep);
    if (up <= density_ || (up >= heldOff_ && windows_ < heldUntil_)) return;
    density_ = up;
    raisedAt_ = windows_;
  }
}

WorldTarget::~WorldTarget() {
  Release();
  if (stretch_) gl_.DeleteProgram(stretch_);
  if (corners_) gl_.DeleteBuffers(1, &corners_);
  if (cornerOrder_) gl_.DeleteBuffers(1, &cornerOrder_);
}

bool WorldTarget::Supported(const GlApi& gl) {
  return gl.flavour != GlFlavour::Legacy21 && gl.GenFramebuffers && gl.BindFramebuffer && gl.FramebufferTexture2D &&
         gl.FramebufferRenderbuffer && gl.CheckFramebufferStatus && gl.DeleteFramebuffers && gl.GenRenderbuffers &&
         gl.BindRenderbuffer && gl.RenderbufferStorage && gl.DeleteRenderbuffers;
}

namespace {

// One triangle over the whole screen (no diagonal seam to shade twice), and the
// least a fragment can do: a software rasterizer pays for every varying of
// every pixel of a full-screen pass.
const char* kStretchVertex = R"(
ATTR vec2 a_pos;
uniform vec3 u_area;
VARY_OUT vec2 v_uv;
void main() {
  v_uv = (a_pos * 0.5 + 0.5) * u_area.xy;
  gl_Position = vec4(a_pos, 0.0, 1.0);
}
)";
const char* kStretchFragment = R"(
uniform sampler2D u_tex;
uniform vec3 u_edge;
VARY_IN vec2 v_uv;
void main() { FRAG_OUT = TEX(u_tex, min(v_uv, u_edge.xy)); }
)";
const char* const kStretchAttributes[] = {"a_pos", nullptr};

}  // namespace

bool WorldTarget::WholeMultiple(int screen, int world) {
  return world > 0 && screen >= 2 * world && screen % world == 0;
}

bool WorldTarget::MakeStretch() {
  std::string error;
  stretch_ = gl_.BuildProgram(kStretchVertex, kStretchFragment, kStretchAttributes, error);
  if (!stretch_) {
    broken_ = true;
    return false;
  }
  stretchTexLoc_ = gl_.GetUniformLocation(stretch_, "u_tex");
  stretchAreaLoc_ = gl_.GetUniformLocation(stretch_, "u_area");
  stretchEdgeLoc_ = gl_.GetUniformLocation(stretch_, "u_edge");
  const float corners[] = {-1, -1, 3, -1, -1, 3};
  const unsigned short order[] = {0, 1, 2};
  gl_.GenBuffers(1, &corners_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, corners_);
  gl_.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  gl_.GenBuffers(1, &cornerOrder_);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cornerOrder_);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof order, order, GL_STATIC_DRAW);
  return true;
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
  // A lower density draws into a corner of the target it has: a new one (and
  // the driver's wait for its completeness check) only for a larger screen,
  // or one that shrank to less than half of it.
  const bool fits = w <= w_ && h <= h_ && 2 * w >= w_ && 2 * h >= h_;
  if (!framebuffer_ || !fits) {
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
    filter_ = GL_LINEAR;
  }
  usedW_ = w;
  usedH_ = h;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl_.Viewport(0, 0, w, h);
  return true;
}

void WorldTarget::End(int screenW, int screenH) {
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.Viewport(0, 0, screenW, screenH);
  if (!stretch_ && !MakeStretch()) return;
  // Every pixel is covered and opaque: nothing to blend with, no clear first.
  gl_.Disable(GL_BLEND);
  gl_.UseProgram(stretch_);
  gl_.Uniform1i(stretchTexLoc_, 0);
  // The drawn corner, and the last texel centres inside it (no stale texel filtered in).
  const float w = static_cast<float>(w_), h = static_cast<float>(h_);
  const float usedW = static_cast<float>(usedW_), usedH = static_cast<float>(usedH_);
  gl_.Uniform3f(stretchAreaLoc_, usedW / w, usedH / h, 0);
  gl_.Uniform3f(stretchEdgeLoc_, (usedW - 0.5f) / w, (usedH - 0.5f) / h, 0);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, colour_);
  // A whole number of screen pixels per world pixel repeats each one, which
  // looks as sharp as filtering and costs a software rasterizer less.
  const GLint filter = WholeMultiple(screenW, usedW_) && WholeMultiple(screenH, usedH_) ? GL_NEAREST : GL_LINEAR;
  if (filter != filter_) {
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    filter_ = filter;
  }
  gl_.BindBuffer(GL_ARRAY_BUFFER, corners_);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cornerOrder_);
  gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  gl_.EnableVertexAttribArray(0);
  gl_.DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
  gl_.DisableVertexAttribArray(0);
  gl_.Enable(GL_BLEND);
}

}  // namespace engine::sdl
