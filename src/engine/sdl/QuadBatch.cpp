/*
 * Queues textured quads in memory and draws them in the order added, cutting the queue into runs
 * where the texture changes. QuadBatch::Begin flushes what was queued under the old matrix and
 * stores the new one, Add extends or opens a run, and Flush uploads the whole queue once and
 * issues one draw per run. VertexLayout hides whether attribute state lives in a vertex array or
 * is set at each use, and QuadIndices supplies the triangle indices. The objects keep a pointer to
 * the GlApi and free their GL names through it, so it must outlive them.
 */
#include "engine/sdl/QuadBatch.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace engine::sdl {
namespace {

const char* kVertex = R"(
ATTR vec3 a_pos;
ATTR vec2 a_uv;
ATTR vec4 a_color;
ATTR vec2 a_local;
ATTR vec4 a_shape;
uniform mat4 u_viewProj;
VARY_OUT vec2 v_uv;
VARY_OUT vec4 v_color;
VARY_OUT vec2 v_local;
VARY_OUT vec4 v_shape;
void main() {
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_shape = a_shape;
}
)";

// A rounded rectangle by its signed distance; `soft` pixels of fade at the edge.
const char* kFragment = R"(
uniform sampler2D u_tex;
VARY_IN vec2 v_uv;
VARY_IN vec4 v_color;
VARY_IN vec2 v_local;
VARY_IN vec4 v_shape;
void main() {
  vec4 c = v_color * TEX(u_tex, v_uv);
  if (v_shape.w > 0.0) {
    vec2 q = abs(v_local) - v_shape.xy + vec2(v_shape.z);
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - v_shape.z;
    c.a *= clamp(0.5 - d / v_shape.w, 0.0, 1.0);
  }
  FRAG_OUT = c;
}
)";

// The order matches attribute slots 0 to 4 in SetLayout, so the two change together.
const char* const kAttributes[] = {"a_pos", "a_uv", "a_color", "a_local", "a_shape", nullptr};

void SetLayout(const GlApi& gl) {
  const GLsizei stride = sizeof(QuadVertex);
  auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(QuadVertex, x)));
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(QuadVertex, u)));
  // Normalised: a byte of 255 reaches the shader as 1.0.
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(QuadVertex, r)));
  gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(QuadVertex, localX)));
  gl.VertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(QuadVertex, halfW)));
  for (GLuint i = 0; i < 5; ++i) gl.EnableVertexAttribArray(i);
}

}  // namespace

std::uint8_t ToByte(float v) {
  // Written as a negated test so that NaN also gives 0 and does not reach lround.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  // Rounds to nearest: 0.5 gives 127.5, which becomes 128.
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

void SetColor(QuadVertex& v, engine::Color c) {
  v.r = ToByte(c.r);
  v.g = ToByte(c.g);
  v.b = ToByte(c.b);
  v.a = ToByte(c.a);
}

// Maps l..r and b..t to -1..1, and z from -n to -f likewise. With l = 0 and r = 800, out[0] is
// 0.0025 and out[12] is -1, so x = 400 lands on 0. Opposite bounds must differ, since each
// difference is a divisor.
void OrthoMatrix(float l, float r, float b, float t, float n, float f, float out[16]) {
  std::memset(out, 0, sizeof(float) * 16);
  out[0] = 2.0f / (r - l);
  out[5] = 2.0f / (t - b);
  out[10] = -2.0f / (f - n);
  out[12] = -(r + l) / (r - l);
  out[13] = -(t + b) / (t - b);
  out[14] = -(f + n) / (f - n);
  out[15] = 1.0f;
}

QuadIndices::~QuadIndices() {
  if (buffer_ && gl_) gl_->DeleteBuffers(1, &buffer_);
}

void QuadIndices::Bind(std::size_t quads) {
  if (!buffer_) gl_->GenBuffers(1, &buffer_);
  // A bound vertex array records this binding, so callers bind their layout before calling Bind.
  gl_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_);
  if (quads <= quads_) return;
  // Capacity doubles from 1024, so 3000 quads allocate 4096 and later small increases need no
  // upload.
  std::size_t n = quads_ ? quads_ : 1024;
  while (n < quads) n *= 2;
  std::vector<std::uint32_t> idx;
  idx.reserve(n * 6);
  for (std::uint32_t q = 0; q < n; ++q) {
    const std::uint32_t b = q * 4;
    // Both triangles share the edge b+1, b+2 and wind the same way; quad 1 gives 4, 5, 6, 6, 5, 7.
    idx.insert(idx.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
  }
  gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                  GL_STATIC_DRAW);
  quads_ = n;
}

VertexLayout::~VertexLayout() {
  if (vao_) gl_->DeleteVertexArrays(1, &vao_);
}

void VertexLayout::Init(const GlApi& gl, GLuint buffer, Set set, GLuint attributes) {
  gl_ = &gl;
  buffer_ = buffer;
  set_ = set;
  attributes_ = attributes;
  if (gl.flavour == GlFlavour::Legacy21) return;
  GLint shared = 0;
  gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &shared);
  shared_ = static_cast<GLuint>(shared);
  gl.GenVertexArrays(1, &vao_);
  gl.BindVertexArray(vao_);
  // Attribute pointers capture the buffer bound when they are set, so this must precede set_.
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  set_(gl);
  gl.BindVertexArray(shared_);
}

void VertexLayout::Use() const {
  if (vao_) gl_->BindVertexArray(vao_);
  // The array buffer binding is not part of a vertex array, so it is made in both cases; the
  // caller's BufferData depends on it.
  gl_->BindBuffer(GL_ARRAY_BUFFER, buffer_);
  if (!vao_) set_(*gl_);
}

void VertexLayout::Done() const {
  if (vao_) {
    gl_->BindVertexArray(shared_);
    return;
  }
  // Slots left enabled would still be fetched by the next drawer's calls.
  for (GLuint i = 0; i < attributes_; ++i) gl_->DisableVertexAttribArray(i);
}

QuadBatch::~QuadBatch() {
  if (!gl_) return;
  if (vbo_) gl_->DeleteBuffers(1, &vbo_);
  if (program_) gl_->DeleteProgram(program_);
}

bool QuadBatch::Init(const GlApi& gl, QuadIndices& indices, std::string& error) {
  gl_ = &gl;
  indices_ = &indices;
  program_ = gl.BuildProgram(kVertex, kFragment, kAttributes, error);
  if (!program_) return false;
  viewProjLoc_ = gl.GetUniformLocation(program_, "u_viewProj");
  texLoc_ = gl.GetUniformLocation(program_, "u_tex");
  gl.UseProgram(program_);
  // Sets the sampler on the current program, hence UseProgram first; unit 0 is the one Flush
  // activates.
  gl.Uniform1i(texLoc_, 0);
  gl.GenBuffers(1, &vbo_);
  layout_.Init(gl, vbo_, &SetLayout, 5);
  return true;
}

void QuadBatch::Begin(const float* viewProj) {
  Flush();
  std::memcpy(viewProj_, viewProj, sizeof viewProj_);
}

void QuadBatch::Add(GLuint texture, const QuadVertex (&q)[4]) {
  const std::size_t at = vertices_.size() / 4;
  // Only the last run can grow, which preserves drawing order: textures A, A, B, A make three
  // runs.
  if (runs_.empty() || runs_.back().texture != texture) {
    runs_.push_back({texture, at, 0});
  }
  ++runs_.back().count;
  vertices_.insert(vertices_.end(), q, q + 4);
}

void QuadBatch::Flush(bool keep) {
  // Also lets the first Begin pass before any matrix is stored.
  if (vertices_.empty()) return;
  const GlApi& gl = *gl_;
  gl.UseProgram(program_);
  gl.UniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, viewProj_);
  gl.ActiveTexture(GL_TEXTURE0);
  layout_.Use();
  // Orphan and refill: the driver never waits on last frame's data.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(QuadVertex)), vertices_.data(),
                GL_STREAM_DRAW);
  indices_->Bind(vertices_.size() / 4);
  auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  for (const Run& r : runs_) {
    gl.BindTexture(GL_TEXTURE_2D, r.texture);
    // The offset is in bytes: a run starting at quad 3 begins at 3 * 6 * 4 = 72.
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count * 6), GL_UNSIGNED_INT,
                    at(r.first * 6 * sizeof(std::uint32_t)));
    ++drawCalls_;
  }
  layout_.Done();
  if (keep) return;
  vertices_.clear();
  runs_.clear();
}

}  // namespace engine::sdl
