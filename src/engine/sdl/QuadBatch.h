// Batched drawing of textured quads with optional rounded-rectangle shapes:
// the canvas, glyphs and 3D text all go through here. Quads queue up and are
// drawn in order, one draw call per run of quads sharing a texture.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/sdl/GlApi.h"

namespace engine::sdl {

struct QuadVertex {
  float x, y, z;
  float u, v;
  std::uint8_t r, g, b, a;
  float localX, localY;              // from the shape's centre, pixels, unrotated
  float halfW, halfH, radius, soft;  // soft 0: no shape, the quad as it is
};

// An index buffer of quads (two triangles each), grown on demand.
class QuadIndices {
 public:
  void Init(const GlApi& gl) { gl_ = &gl; }
  ~QuadIndices();
  // Binds the buffer, large enough for `quads` quads.
  void Bind(std::size_t quads);

 private:
  const GlApi* gl_ = nullptr;
  GLuint buffer_ = 0;
  std::size_t quads_ = 0;
};

// A drawer's vertex layout, kept in a vertex array of its own and set once:
// each layout call is a call out to the browser on the page. GL 2.1 has no
// vertex arrays; there the layout is set at each use and taken down after.
class VertexLayout {
 public:
  // Points and enables the attributes at the bound array buffer.
  using Set = void (*)(const GlApi& gl);
  VertexLayout() = default;
  VertexLayout(const VertexLayout&) = delete;
  VertexLayout& operator=(const VertexLayout&) = delete;
  ~VertexLayout();
  // For `buffer`, which keeps its name when refilled; `attributes` = how many Set enables.
  void Init(const GlApi& gl, GLuint buffer, Set set, GLuint attributes);
  // Binds the layout and its buffer as the array buffer.
  void Use() const;
  // Leaves the vertex array bound before, or the attributes disabled.
  void Done() const;

 private:
  const GlApi* gl_ = nullptr;
  Set set_ = nullptr;
  GLuint buffer_ = 0, attributes_ = 0;
  GLuint vao_ = 0, shared_ = 0;  // its own array (none on GL 2.1), and the one bound before
};

class QuadBatch {
 public:
  ~QuadBatch();
  bool Init(const GlApi& gl, QuadIndices& indices, std::string& error);
  // Starts queuing quads drawn with this view-projection (column-major).
  void Begin(const float* viewProj);
  // Vertices: bottom-left, bottom-right, top-left, top-right.
  void Add(GLuint texture, const QuadVertex (&q)[4]);
  // Draws everything queued so far; with `keep`, it stays queued to be drawn again.
  void Flush(bool keep = false);
  const std::vector<QuadVertex>& Queued() const { return vertices_; }
  // Forgets what is queued.
  void Discard() {
    vertices_.clear();
    runs_.clear();
  }
  std::size_t DrawCalls() const { return drawCalls_; }
  void ResetStats() { drawCalls_ = 0; }

 private:
  struct Run {
    GLuint texture;
    std::size_t first, count;  // in quads
  };
  const GlApi* gl_ = nullptr;
  QuadIndices* indices_ = nullptr;
  GLuint program_ = 0, vbo_ = 0;
  VertexLayout layout_;
  GLint viewProjLoc_ = -1, texLoc_ = -1;
  float viewProj_[16] = {};
  std::vector<QuadVertex> vertices_;
  std::vector<Run> runs_;
  std::size_t drawCalls_ = 0;
};

// Colour channel 0..1 to a byte.
std::uint8_t ToByte(float v);
void SetColor(QuadVertex& v, engine::Color c);

// Column-major matrices.
void OrthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ, float out[16]);

}  // namespace engine::sdl
