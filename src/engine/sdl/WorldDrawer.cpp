#include "engine/sdl/WorldDrawer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"

namespace engine::sdl {
namespace {

const char* kVertex = R"(
ATTR vec3 a_pos;
ATTR vec3 a_normal;
ATTR vec3 a_tangent;
ATTR vec2 a_uv;
ATTR vec4 a_face;
ATTR vec4 a_color;
uniform mat4 u_viewProj;
VARY_OUT vec3 v_normal;
VARY_OUT vec3 v_tangent;
VARY_OUT vec2 v_uv;
VARY_OUT vec4 v_face;
VARY_OUT vec4 v_color;
void main() {
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
  v_normal = a_normal;
  v_tangent = a_tangent;
  v_uv = a_uv;
  v_face = a_face;
  v_color = a_color;
}
)";

// Diffuse plus ambient. Near a face's edges the normal leans outward, which
// reads as a rounded bevel: lit along the top, shaded along the bottom.
// Bright light rolls off softly instead of clipping to white.
const char* kFragment = R"(
uniform sampler2D u_tex;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_grade;
uniform float u_lit;
VARY_IN vec3 v_normal;
VARY_IN vec3 v_tangent;
VARY_IN vec2 v_uv;
VARY_IN vec4 v_face;
VARY_IN vec4 v_color;
vec3 Shoulder(vec3 c) {
  vec3 over = max(c - vec3(0.8), vec3(0.0));
  return min(c, vec3(0.8)) + 0.2 * (vec3(1.0) - exp(-over / 0.2));
}
void main() {
  vec4 albedo = TEX(u_tex, v_uv) * v_color;
  vec3 rgb = albedo.rgb * u_grade;
  if (u_lit > 0.5) {
    vec3 n = normalize(v_normal);
    vec2 size = v_face.zw;
    if (size.x > 0.0 && size.y > 0.0) {
      vec3 t = normalize(v_tangent);
      vec3 b = cross(t, n);
      float bevel = min(0.08, 0.3 * min(size.x, size.y));
      vec2 fromLow = v_face.xy * size;
      vec2 fromHigh = size - fromLow;
      float lx = clamp(1.0 - fromHigh.x / bevel, 0.0, 1.0) - clamp(1.0 - fromLow.x / bevel, 0.0, 1.0);
      float ly = clamp(1.0 - fromHigh.y / bevel, 0.0, 1.0) - clamp(1.0 - fromLow.y / bevel, 0.0, 1.0);
      n = normalize(n + (t * lx + b * ly) * 1.2);
    }
    float diffuse = max(dot(n, u_toLight), 0.0);
    rgb = Shoulder(albedo.rgb * (u_ambient + u_lightColor * diffuse));
  }
  FRAG_OUT = vec4(rgb, albedo.a);
}
)";

// The same picture for unlit surfaces (the sky behind everything), without
// the lighting a software rasterizer would otherwise pay for on every pixel.
const char* kUnlitFragment = R"(
uniform sampler2D u_tex;
uniform vec3 u_grade;
VARY_IN vec3 v_normal;
VARY_IN vec3 v_tangent;
VARY_IN vec2 v_uv;
VARY_IN vec4 v_face;
VARY_IN vec4 v_color;
void main() {
  vec4 albedo = TEX(u_tex, v_uv) * v_color;
  vec3 rgb = albedo.rgb * u_grade;
  FRAG_OUT = vec4(rgb, albedo.a);
}
)";

// Unlit, white and ungraded: the texture alone, the cheapest fill a software
// rasterizer has for the sky that covers the whole screen.
const char* kPlainFragment = R"(
uniform sampler2D u_tex;
VARY_IN vec2 v_uv;
void main() { FRAG_OUT = TEX(u_tex, v_uv); }
)";

const char* const kAttributes[] = {"a_pos", "a_normal", "a_tangent", "a_uv", "a_face", "a_color", nullptr};

// The scene's lights are authored bright (a clear day is intensity 2.5 at
// 50 degrees); this brings that to about the material's own colour.
constexpr float kExposure = 0.4f;

// Above this many children a parent's children are looked up by height.
constexpr std::size_t kIndexedChildren = 64;

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalised(Vec3 a) {
  const float l = Length(a);
  return l > 0 ? a * (1.0f / l) : Vec3{0, 0, -1};
}

struct Face {
  Vec3 n, u;
};
// The unit cube's faces; each face's v axis is cross(u, n), so v points up on the sides.
constexpr Face kBoxFaces[] = {
    {{0, 0, -1}, {1, 0, 0}},  {{0, 0, 1}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}},
};

// How much a light reads as early sun: a light weaker than a plain one (1)
// is taken for a low, golden sun; 0.7 and below fully.
float Earliness(float intensity) { return std::clamp((1.0f - intensity) / 0.3f, 0.0f, 1.0f); }

Vec3 WarmTint(float intensity, float amount) {
  const float w = Earliness(intensity) * amount;
  return {1.0f, 1.0f - 0.25f * w, 1.0f - 0.5f * w};
}

}  // namespace

WorldDrawer::~WorldDrawer() {
  if (vbo_) gl_.DeleteBuffers(1, &vbo_);
  if (program_) gl_.DeleteProgram(program_);
  if (unlitProgram_) gl_.DeleteProgram(unlitProgram_);
  if (plainProgram_) gl_.DeleteProgram(plainProgram_);
}

void WorldDrawer::SetLayout(const GlApi& gl) {
  const GLsizei stride = sizeof(Vertex);
  auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, nx)));
  gl.VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, tx)));
  gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, u)));
  gl.VertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, faceU)));
  gl.VertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, r)));
  for (GLuint i = 0; i < 6; ++i) gl.EnableVertexAttribArray(i);
}

bool WorldDrawer::Init(std::string& error) {
  program_ = gl_.BuildProgram(kVertex, kFragment, kAttributes, error);
  if (!program_) return false;
  viewProjLoc_ = gl_.GetUniformLocation(program_, "u_viewProj");
  texLoc_ = gl_.GetUniformLocation(program_, "u_tex");
  toLightLoc_ = gl_.GetUniformLocation(program_, "u_toLight");
  lightColorLoc_ = gl_.GetUniformLocation(program_, "u_lightColor");
  ambientLoc_ = gl_.GetUniformLocation(program_, "u_ambient");
  gradeLoc_ = gl_.GetUniformLocation(program_, "u_grade");
  litLoc_ = gl_.GetUniformLocation(program_, "u_lit");
  unlitProgram_ = gl_.BuildProgram(kVertex, kUnlitFragment, kAttributes, error);
  if (!unlitProgram_) return false;
  unlitViewProjLoc_ = gl_.GetUniformLocation(unlitProgram_, "u_viewProj");
  unlitTexLoc_ = gl_.GetUniformLocation(unlitProgram_, "u_tex");
  unlitGradeLoc_ = gl_.GetUniformLocation(unlitProgram_, "u_grade");
  plainProgram_ = gl_.BuildProgram(kVertex, kPlainFragment, kAttributes, error);
  if (!plainProgram_) return false;
  plainViewProjLoc_ = gl_.GetUniformLocation(plainProgram_, "u_viewProj");
  plainTexLoc_ = gl_.GetUniformLocation(plainProgram_, "u_tex");
  gl_.GenBuffers(1, &vbo_);
  layout_.Init(gl_, vbo_, &SetLayout, 6);
  return true;
}

void WorldDrawer::Lookup(engine::Scene& scene) {
  // Both are found by scanning the scene, so only when it changed and now and
  // then (a camera or light may come or go); a scene is known by its first object.
  engine::SceneObject* first = scene.Objects().empty() ? nullptr : scene.Objects().front().get();
  if (sceneMarker_.Get() == first && first && --lookupCountdown_ > 0) return;
  sceneMarker_ = first;
  lookupCountdown_ = 30;
  camera_ = engine::Camera::Main(scene);
  light_ = nullptr;
  for (const auto& o : scene.Objects()) {
    if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
    if (engine::Light* found = o->GetComponent<engine::Light>()) {
      light_ = found;
      break;
    }
  }
}

namespace {
template <class T>
T* Usable(const engine::Handle<T>& h) {
  T* c = h.Get();
  return c && !c->IsDestroyed() && c->GetObject().ActiveInHierarchy() ? c : nullptr;
}
}  // namespace

bool WorldDrawer::MaybeVisible(const Placement& p, const View& v, float margin) const {
  // Cheap bound: position plus half the world scale, or the half diagonal when turned.
  float hx = std::fabs(p.scale.x) * 0.5f, hy = std::fabs(p.scale.y) * 0.5f;
  if (!p.unrotated) hx = hy = 0.5f * Length(p.scale);
  hx += margin;
  hy += margin;
  if (v.orthographic) {
    return p.position.x + hx >= v.minX && p.position.x - hx <= v.maxX && p.position.y + hy >= v.minY &&
           p.position.y - hy <= v.maxY;
  }
  const float depth = p.position.z - v.eye.z + std::max(hx, hy);
  if (depth <= 0) return false;
  return std::fabs(p.position.x - v.eye.x) - hx <= depth * v.tanHalfX &&
         std::fabs(p.position.y - v.eye.y) - hy <= depth * v.tanHalfY;
}

bool WorldDrawer::Enlarged(const engine::Material& m, const Placement& p, const View& v) const {
  if (!v.orthographic || !m.texture || !m.texture->filterLinear) return false;
  // Only a face square to the view: turned about the view's axis alone, it keeps its size on screen.
  if (!p.unrotated && std::fabs(p.rotation.Rotate({0, 0, 1}).z) < 0.9999f) return false;
  const float perPixelU = static_cast<float>(m.texture->Width()) * std::fabs(m.mainTextureScale.x) /
                          (std::fabs(p.scale.x) * v.pixelsPerUnit);
  const float perPixelV = static_cast<float>(m.texture->Height()) * std::fabs(m.mainTextureScale.y) /
                          (std::fabs(p.scale.y) * v.pixelsPerUnit);
  // Texels per pixel, kept clear of 1 for the driver's rounding; a turned
  // face mixes both sides into each screen direction.
  constexpr float kMost = 0.9f;
  return p.unrotated ? std::max(perPixelU, perPixelV) <= kMost : perPixelU + perPixelV <= kMost;
}

namespace {

// How far vertices reach in device coordinates under an orthographic
// view-projection. It starts inside out (min 1, max -1), so it always
// reaches into the screen, up to the edge beyond which its vertices lie.
struct Extent {
  float minX = 1, minY = 1, maxX = -1, maxY = -1;
  template <class V>
  void Add(const V* first, const V* last, const float* viewProj) {
    for (const V* v = first; v != last; ++v) {
      const float x = viewProj[0] * v->x + viewProj[12];
      const float y = viewProj[5] * v->y + viewProj[13];
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
};

}  // namespace

WorldDrawer::PixelRect WorldDrawer::DepthArea(const float* viewProj, int drawableW, int drawableH) const {
  const PixelRect whole{0, 0, drawableW, drawableH};
  if (!view_.orthographic) return whole;
  Extent e;
  for (std::size_t i = 0; i < batches_.size();) {
    std::size_t end = i;
    while (end < batches_.size() && batches_[end].order == batches_[i].order) ++end;
    if (batches_[i].depth) {
      const Vertex* first = vertices_.data() + batches_[i].firstQuad * 4;
      e.Add(first, vertices_.data() + (batches_[end - 1].firstQuad + batches_[end - 1].quads) * 4, viewProj);
    }
    i = end;
  }
  return PixelsOf(e.minX, e.minY, e.maxX, e.maxY, drawableW, drawableH);
}

WorldDrawer::PixelRect WorldDrawer::PixelsOf(float minX, float minY, float maxX, float maxY, int drawableW,
                                             int drawableH) {
  if (!(minX <= maxX && minY <= maxY)) return {0, 0, 0, 0};
  // A pixel of margin around what rasterizing could touch.
  auto pixel = [](float ndc, int size, float round) {
    const float p = std::round((ndc * 0.5f + 0.5f) * static_cast<float>(size) + round);
    return static_cast<int>(std::clamp(p, 0.0f, static_cast<float>(size)));
  };
  const int x0 = pixel(minX, drawableW, -1.5f), x1 = pixel(maxX, drawableW, 1.5f);
  const int y0 = pixel(minY, drawableH, -1.5f), y1 = pixel(maxY, drawableH, 1.5f);
  return {x0, y0, x1 - x0, y1 - y0};
}

WorldDrawer::PixelRect WorldDrawer::QueuedArea(const float* viewProj, int drawableW, int drawableH) const {
  if (!view_.orthographic) return {0, 0, drawableW, drawableH};
  const std::vector<QuadVertex>& queued = quads_.Queued();
  Extent e;
  e.Add(queued.data(), queued.data() + queued.size(), viewProj);
  return PixelsOf(e.minX, e.minY, e.maxX, e.maxY, drawableW, drawableH);
}

namespace {

template <class V>
QuadBounds BoundsOf(const V* v, const float* viewProj) {
  QuadBounds b{1e30f, 1e30f, -1e30f, -1e30f, 1e30f, -1e30f};
  for (int i = 0; i < 4; ++i) {
    const float x = viewProj[0] * v[i].x + viewProj[12], y = viewProj[5] * v[i].y + viewProj[13];
    b = {std::min(b.minX, x), std::min(b.minY, y), std::max(b.maxX, x),
         std::max(b.maxY, y), std::min(b.minZ, v[i].z), std::max(b.maxZ, v[i].z)};
  }
  return b;
}
bool Overlap(const QuadBounds& a, const QuadBounds& b) {
  return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

}  // namespace

void WorldDrawer::ChooseDepth(const float* viewProj, const std::vector<QuadVertex>& over) {
  // The depth test orders the quads of one sorting order, and the text and
  // sparks against the last order. In the flat views of the game most orders
  // have no two quads at different depths over the same pixels: there every
  // test would pass (equal depths go to the later quad, as without the test),
  // so none is made and nothing is cleared for it.
  constexpr std::size_t kMostCompared = 512;
  std::size_t lastWithQuads = batches_.size();
  for (std::size_t i = 0; i < batches_.size(); ++i) {
    if (batches_[i].quads > 0) lastWithQuads = i;
  }
  std::vector<QuadBounds>& own = bounds_;
  for (std::size_t i = 0; i < batches_.size();) {
    std::size_t end = i, quads = 0;
    for (; end < batches_.size() && batches_[end].order == batches_[i].order; ++end) quads += batches_[end].quads;
    bool depth = quads > 1;
    if (depth && view_.orthographic && quads <= kMostCompared) {
      own.clear();
      for (std::size_t q = batches_[i].firstQuad; q < batches_[i].firstQuad + quads; ++q)
        own.push_back(BoundsOf(&vertices_[q * 4], viewProj));
      depth = false;
      for (std::size_t a = 0; a < own.size() && !depth; ++a) {
        for (std::size_t b = a + 1; b < own.size() && !depth; ++b) {
          const bool same = own[a].Flat() && own[b].Flat() && own[a].minZ == own[b].minZ;
          depth = !same && Overlap(own[a], own[b]);
        }
      }
      const bool last = lastWithQuads < end && lastWithQuads >= i;
      if (!depth && last && over.size() / 4 <= kMostCompared) {
        for (std::size_t t = 0; t + 3 < over.size() && !depth; t += 4) {
          const QuadBounds tb = BoundsOf(&over[t], viewProj);
          for (const QuadBounds& q : own) {
            const bool before = tb.Flat() && q.Flat() && tb.minZ <= q.minZ;
            if (!before && Overlap(tb, q)) {
              depth = true;
              break;
            }
          }
        }
      } else if (!depth && last) {
        depth = true;
      }
    }
    for (std::size_t b = i; b < end; ++b) batches_[b].depth = depth;
    i = end;
  }
}

bool WorldDrawer::FirstCoversView(const float* viewProj) const {
  if (!view_.orthographic || batches_.empty()) return false;
  const Batch& b = batches_.front();
  // Alone in its order (so drawn without depth), without blending, one quad square to the view.
  std::size_t orderQuads = 0;
  for (std::size_t i = 0; i < batches_.size() && batches_[i].order == b.order; ++i) orderQuads += batches_[i].quads;
  if (b.quads != 1 || orderQuads != 1 || !b.opaque) return false;
  const Vertex* v = &vertices_[b.firstQuad * 4];
  if (v[0].x != v[2].x || v[1].x != v[3].x || v[0].y != v[1].y || v[2].y != v[3].y) return false;
  for (int i = 0; i < 4; ++i) {
    const float z = viewProj[10] * v[i].z + viewProj[14];
    if (!(z > -1.0f && z < 1.0f)) return false;
  }
  const float x0 = viewProj[0] * std::min(v[0].x, v[1].x) + viewProj[12];
  const float x1 = viewProj[0] * std::max(v[0].x, v[1].x) + viewProj[12];
  const float y0 = viewProj[5] * std::min(v[0].y, v[2].y) + viewProj[13];
  const float y1 = viewProj[5] * std::max(v[0].y, v[2].y) + viewProj[13];
  return x0 <= -1.0f && x1 >= 1.0f && y0 <= -1.0f && y1 >= 1.0f;
}

void WorldDrawer::Walk(engine::SceneObject& o, const Placement& parent, const View& view) {
  const Transform& t = o.GetTransform();
  Placement p;
  const Vec3 lp = t.LocalPosition();
  const Quat lr = t.LocalRotation();
  const Vec3 ls = t.LocalScale();
  const Vec3 scaled = Mul(parent.scale, lp);
  p.position = parent.position + (parent.unrotated ? scaled : parent.rotation.Rotate(scaled));
  p.unrotated = parent.unrotated && lr.IsIdentity();
  p.rotation = p.unrotated ? Quat{} : parent.rotation * lr;
  p.scale = Mul(parent.scale, ls);
  ++stats_.objectsVisited;

  // 3D text reaches past its object's scale, hence the margin before looking closer.
  if (MaybeVisible(p, view, 12.0f)) {
    if (const engine::Renderer* r = o.GetComponent<engine::Renderer>(); r && r->visible && MaybeVisible(p, view, 0)) {
      if (const engine::Material* m = r->DrawMaterial()) {
        Item it;
        it.renderer = r;
        it.material = m;
        bool opaqueTexture = false;
        it.texture = textures_.Get(m->texture, &opaqueTexture, true);
        it.order = r->sortingOrder;
        it.transparent = m->color.a < 0.999f;
        it.opaque = !it.transparent && opaqueTexture && ToByte(m->color.a) == 0xFF;
        it.lit = m->shading == engine::Shading::Lit;
        it.enlarged = Enlarged(*m, p, view);
        it.white = ToByte(m->color.r) == 0xFF && ToByte(m->color.g) == 0xFF && ToByte(m->color.b) == 0xFF &&
                   ToByte(m->color.a) == 0xFF;
        it.depth = p.position.z;
        items_.push_back(it);
      }
    }
    if (const engine::Text3D* text = o.GetComponent<engine::Text3D>(); text && !text->text.empty()) {
      texts_.push_back(text);
    }
  }
  // A tall tower is one parent with thousands of leaf children, most of them
  // below the view: those are found by height through the parent's index, in
  // the children's order, without a look at the rest.
  const std::vector<Transform*>& children = t.Children();
  const float sy = p.scale.y;
  if (view.orthographic && p.unrotated && children.size() > kIndexedChildren && std::isfinite(sy) &&
      std::fabs(sy) > 1e-6f) {
    const HeightIndex& index = IndexOf(t);
    // The test the walk makes with its margin, in the parent's units, a
    // little wider so that rounding never loses a child the walk would keep.
    const float centre = ((view.minY + view.maxY) * 0.5f - p.position.y) / sy;
    const float reach = ((view.maxY - view.minY) * 0.5f + 12.0f) / std::fabs(sy) * 1.001f + 1e-4f;
    const float low = centre - reach, high = centre + reach;
    const std::size_t mark = picked_.size();
    picked_.insert(picked_.end(), index.always.begin(), index.always.end());
    auto first = std::lower_bound(index.byLow.begin(), index.byLow.end(), low - index.widest,
                                  [](const HeightIndex::Span& a, float v) { return a.low < v; });
    for (auto it = first; it != index.byLow.end() && it->low <= high; ++it) {
      if (it->high >= low) picked_.push_back(it->child);
    }
    std::sort(picked_.begin() + static_cast<std::ptrdiff_t>(mark), picked_.end());
    for (std::size_t i = mark; i < picked_.size(); ++i) {
      SceneObject& c = children[picked_[i]]->GetObject();
      if (c.IsDestroyed() || !c.ActiveSelf()) continue;
      Walk(c, p, view);
    }
    picked_.resize(mark);
    return;
  }
  for (Transform* child : children) {
    SceneObject& c = child->GetObject();
    if (c.IsDestroyed() || !c.ActiveSelf()) continue;
    Walk(c, p, view);
  }
}

const WorldDrawer::HeightIndex& WorldDrawer::IndexOf(const Transform& parent) {
  HeightIndex& index = heightIndex_[&parent];
  index.usedFrame = frame_;
  if (index.stamp == parent.ChildrenStamp()) return index;
  index.stamp = parent.ChildrenStamp();
  index.byLow.clear();
  index.always.clear();
  index.widest = 0;
  const std::vector<Transform*>& children = parent.Children();
  for (std::uint32_t i = 0; i < children.size(); ++i) {
    const Transform& c = *children[i];
    const float y = c.LocalPosition().y, half = std::fabs(c.LocalScale().y) * 0.5f;
    if (!c.Children().empty() || !c.LocalRotation().IsIdentity() || !std::isfinite(y) || !std::isfinite(half)) {
      index.always.push_back(i);
      continue;
    }
    index.byLow.push_back({y - half, y + half, i});
    index.widest = std::max(index.widest, 2 * half);
  }
  std::sort(index.byLow.begin(), index.byLow.end(),
            [](const HeightIndex::Span& a, const HeightIndex::Span& b) { return a.low < b.low; });
  return index;
}

void WorldDrawer::EmitBox(const Item& item) {
  const Transform& t = item.renderer->GetTransform();
  Mat4 m = t.WorldMatrix();
  Quat rot = t.Rotation();
  // A falling body is drawn where it is between the last step and the next.
  Vec3 drawnAt;
  Quat drawnRot;
  if (motion_.physics && !motion_.physics->LastStepPoses().empty() &&
      motion_.physics->PoseBetweenSteps(item.renderer->GetObject(), motion_.stepFraction, drawnAt, drawnRot)) {
    const Vec3 now = t.Position();
    const Quat turn = drawnRot * rot.Inverse();
    m = Mat4::TRS(drawnAt, turn, {1, 1, 1}) * Mat4::TRS(now * -1.0f, Quat{}, {1, 1, 1}) * m;
    rot = drawnRot;
  }
  const Material& mat = *item.material;
  const bool quad = item.renderer->mesh == engine::MeshKind::Quad;
  const std::uint8_t cr = ToByte(mat.color.r), cg = ToByte(mat.color.g), cb = ToByte(mat.color.b),
                     ca = ToByte(mat.color.a);
  // Textures repeat, so whole tiles of offset change nothing on screen; taken
  // off, the sky's coordinates stay small and precise however far it has
  // scrolled (500 tiles over a tower of 10,000 blocks).
  const float wrapU = std::trunc(std::min(mat.mainTextureOffset.x, mat.mainTextureOffset.x + mat.mainTextureScale.x));
  const float wrapV = std::trunc(std::min(mat.mainTextureOffset.y, mat.mainTextureOffset.y + mat.mainTextureScale.y));
  for (const Face& f : kBoxFaces) {
    const Vec3 n = Normalised(rot.Rotate(f.n));
    const Vec3 centreLocal = quad ? Vec3{} : f.n * 0.5f;
    const Vec3 v = Cross(f.u, f.n);
    const Vec3 corners[4] = {centreLocal - f.u * 0.5f - v * 0.5f, centreLocal + f.u * 0.5f - v * 0.5f,
                             centreLocal - f.u * 0.5f + v * 0.5f, centreLocal + f.u * 0.5f + v * 0.5f};
    Vec3 w[4];
    for (int i = 0; i < 4; ++i) w[i] = m.TransformPoint(corners[i]);
    // Only faces turned towards the camera.
    const Vec3 centre = m.TransformPoint(centreLocal);
    const bool facing = view_.orthographic ? n.z < -1e-4f : Dot(n, centre - view_.eye) < 0;
    if (facing) {
      const Vec3 edgeU = w[1] - w[0], edgeV = w[2] - w[0];
      const Vec3 tangent = Normalised(edgeU);
      const float faceW = Length(edgeU), faceH = Length(edgeV);
      static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      for (int i = 0; i < 4; ++i) {
        Vertex vx;
        vx.x = w[i].x;
        vx.y = w[i].y;
        vx.z = w[i].z;
        vx.nx = n.x;
        vx.ny = n.y;
        vx.nz = n.z;
        vx.tx = tangent.x;
        vx.ty = tangent.y;
        vx.tz = tangent.z;
        vx.u = kUv[i][0] * mat.mainTextureScale.x + mat.mainTextureOffset.x - wrapU;
        vx.v = kUv[i][1] * mat.mainTextureScale.y + mat.mainTextureOffset.y - wrapV;
        vx.faceU = kUv[i][0];
        vx.faceV = kUv[i][1];
        vx.faceW = quad ? 0.0f : faceW;
        vx.faceH = quad ? 0.0f : faceH;
        vx.r = cr;
        vx.g = cg;
        vx.b = cb;
        vx.a = ca;
        vertices_.push_back(vx);
      }
      ++batches_.back().quads;
    }
    if (quad) break;
  }
}

void WorldDrawer::DrawText3D(const engine::Text3D& text, float pixelsPerUnit) {
  if (!atlas_.HasFont()) return;
  const Transform& t = text.GetTransform();
  const Vec3 ws = t.WorldScale();
  const float linePx = text.characterSize * std::fabs(ws.y) * pixelsPerUnit;
  if (!(linePx >= 2.0f)) return;
  const int px = GlyphAtlas::ClampPx(linePx / 1.17f);
  const float unitsPerPx = text.characterSize / static_cast<float>(std::max(atlas_.LineSkip(px, true), 1));
  const std::vector<TextLine> lines = atlas_.BreakLines(text.text, px, true, 0);
  const float lineUnits = text.characterSize;
  const float ascent = static_cast<float>(atlas_.Ascent(px, true)) * unitsPerPx;
  const float blockTop = lineUnits * static_cast<float>(lines.size()) * 0.5f;
  const Mat4& m = t.WorldMatrix();
  const GLuint tex = atlas_.Texture();

  // Layers behind the face, each a little lower and to the right, darker: solid letters.
  constexpr int kDepthLayers = 4;
  const float step = text.characterSize * 0.018f;
  for (int layer = kDepthLayers; layer >= 0; --layer) {
    const float shade = layer == 0 ? 1.0f : 0.42f + 0.06f * static_cast<float>(kDepthLayers - layer);
    const Color c{text.color.r * shade, text.color.g * shade, text.color.b * shade, text.color.a};
    const float ox = step * static_cast<float>(layer), oy = -step * static_cast<float>(layer);
    for (std::size_t li = 0; li < lines.size(); ++li) {
      const TextLine& line = lines[li];
      float x = 0;
      const float widthUnits = line.width * unitsPerPx;
      if (text.anchor == engine::TextAnchor::Centre) x = -widthUnits * 0.5f;
      if (text.anchor == engine::TextAnchor::Right) x = -widthUnits;
      const float baseline = blockTop - lineUnits * static_cast<float>(li) - ascent;
      char32_t prev = 0;
      for (char32_t ch : line.chars) {
        x += static_cast<float>(atlas_.Kerning(prev, ch, px, true)) * unitsPerPx;
        prev = ch;
        const Glyph g = atlas_.Get(ch, px, true);
        if (g.width > 0) {
          const float x0 = x + static_cast<float>(g.left) * unitsPerPx + ox;
          const float x1 = x0 + static_cast<float>(g.width) * unitsPerPx;
          const float y1 = baseline + static_cast<float>(g.top) * unitsPerPx + oy;
          const float y0 = y1 - static_cast<float>(g.height) * unitsPerPx;
          const Vec3 p[4] = {m.TransformPoint({x0, y0, 0}), m.TransformPoint({x1, y0, 0}),
                             m.TransformPoint({x0, y1, 0}), m.TransformPoint({x1, y1, 0})};
          const float uv[4][2] = {{g.u0, g.v1}, {g.u1, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}};
          QuadVertex q[4];
          for (int i = 0; i < 4; ++i) {
            q[i] = QuadVertex{p[i].x, p[i].y, p[i].z, uv[i][0], uv[i][1], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            SetColor(q[i], c);
          }
          quads_.Add(tex, q);
        }
        x += static_cast<float>(g.advance) * unitsPerPx;
      }
    }
  }
}

void WorldDrawer::DrawParticles() {
  // Round, soft-edged dots through the shape path of the quad batch; all share the atlas.
  const GLuint tex = atlas_.Texture();
  const float u = atlas_.WhiteU(), v = atlas_.WhiteV();
  for (const engine::Particle& p : motion_.particles->Live()) {
    const float a = p.Alpha();
    const float half = p.size * 0.5f * (0.4f + 0.6f * a);
    if (!(half > 0)) continue;
    const float soft = half * 0.35f;
    const float g = half + soft;
    const Vec2 local[4] = {{-g, -g}, {g, -g}, {-g, g}, {g, g}};
    QuadVertex q[4];
    for (int i = 0; i < 4; ++i) {
      QuadVertex& vx = q[i];
      vx = {};
      vx.x = p.position.x + local[i].x;
      vx.y = p.position.y + local[i].y;
      vx.z = p.position.z;
      vx.u = u;
      vx.v = v;
      vx.localX = local[i].x;
      vx.localY = local[i].y;
      vx.halfW = vx.halfH = vx.radius = half;
      vx.soft = soft;
      SetColor(vx, {p.color.r, p.color.g, p.color.b, p.color.a * a});
    }
    quads_.Add(tex, q);
  }
}

void WorldDrawer::Draw(engine::Scene& scene, int drawableW, int drawableH) {
  stats_ = {};
  items_.clear();
  texts_.clear();
  vertices_.clear();
  batches_.clear();

  // Indexes of parents no longer drawn go.
  ++frame_;
  for (auto it = heightIndex_.begin(); it != heightIndex_.end();) {
    it = it->second.usedFrame + 1 < frame_ ? heightIndex_.erase(it) : std::next(it);
  }
  Lookup(scene);
  engine::Camera* cam = Usable(camera_);
  const Color bg = cam ? cam->backgroundColor : Color{0.08f, 0.08f, 0.1f, 1};
  gl_.ClearColor(bg.r, bg.g, bg.b, 1.0f);
  if (!cam) {
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    return;
  }

  // View and projection (the camera looks along +z).
  const Vec3 camPos = cam->GetTransform().Position();
  const Vec3 centre{camPos.x + cam->viewCentreOffset.x + motion_.shake.x,
                    camPos.y + cam->viewCentreOffset.y + motion_.shake.y, camPos.z};
  const float aspect = static_cast<float>(std::max(drawableW, 1)) / static_cast<float>(std::max(drawableH, 1));
  float viewProj[16] = {};
  float pixelsPerUnit = 1;
  view_ = {};
  view_.orthographic = cam->orthographic;
  view_.eye = centre;
  if (cam->orthographic) {
    cam->VisibleRect(view_.minX, view_.minY, view_.maxX, view_.maxY);
    view_.minX += motion_.shake.x;
    view_.maxX += motion_.shake.x;
    view_.minY += motion_.shake.y;
    view_.maxY += motion_.shake.y;
    const float halfW = std::max((view_.maxX - view_.minX) * 0.5f, 1e-6f);
    const float halfH = std::max((view_.maxY - view_.minY) * 0.5f, 1e-6f);
    const float cx = (view_.minX + view_.maxX) * 0.5f, cy = (view_.minY + view_.maxY) * 0.5f;
    constexpr float kDepthRange = 1000.0f;
    viewProj[0] = 1.0f / halfW;
    viewProj[12] = -cx / halfW;
    viewProj[5] = 1.0f / halfH;
    viewProj[13] = -cy / halfH;
    viewProj[10] = 1.0f / kDepthRange;
    viewProj[14] = -centre.z / kDepthRange;
    viewProj[15] = 1.0f;
    pixelsPerUnit = static_cast<float>(drawableH) / (2.0f * halfH);
    view_.pixelsPerUnit = pixelsPerUnit;
  } else {
    const float tanHalf = std::tan(std::clamp(cam->fieldOfView, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f);
    view_.tanHalfY = tanHalf;
    view_.tanHalfX = tanHalf * aspect;
    const float f = 1.0f / tanHalf, nearZ = 0.1f, farZ = 2000.0f;
    const float a = (farZ + nearZ) / (farZ - nearZ), b = -2.0f * farZ * nearZ / (farZ - nearZ);
    viewProj[0] = f / aspect;
    viewProj[12] = -centre.x * f / aspect;
    viewProj[5] = f;
    viewProj[13] = -centre.y * f;
    viewProj[10] = a;
    viewProj[14] = b - a * centre.z;
    viewProj[11] = 1.0f;
    viewProj[15] = -centre.z;
    const float depth = std::max(-centre.z, 1.0f);
    pixelsPerUnit = static_cast<float>(drawableH) / (2.0f * depth * tanHalf);
  }

  // Collect: walk the world's roots (canvases are drawn separately).
  const auto collectStart = std::chrono::steady_clock::now();
  const Placement root{{0, 0, 0}, {}, {1, 1, 1}, true};
  for (engine::SceneObject* o : scene.Roots()) {
    if (o->IsDestroyed() || !o->ActiveSelf()) continue;
    if (o->GetComponent<engine::Canvas>()) continue;
    Walk(*o, root, view_);
  }

  // Sort into batches: by sorting order, opaque before transparent, then by
  // texture and shading (opaque) or back to front (transparent).
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) return a.depth > b.depth;
    if (a.texture != b.texture) return a.texture < b.texture;
    if (a.enlarged != b.enlarged) return a.enlarged < b.enlarged;
    if (a.lit != b.lit) return a.lit < b.lit;
    return !a.lit && a.white < b.white;
  });
  for (const Item& it : items_) {
    if (batches_.empty() || batches_.back().order != it.order || batches_.back().texture != it.texture ||
        batches_.back().lit != it.lit || batches_.back().transparent != it.transparent ||
        batches_.back().opaque != it.opaque || batches_.back().enlarged != it.enlarged ||
        (!it.lit && batches_.back().white != it.white)) {
      batches_.push_back({it.order, it.transparent, it.opaque, it.lit, it.enlarged, it.white, it.texture,
                          vertices_.size() / 4, 0});
    }
    EmitBox(it);
  }
  stats_.renderersDrawn = items_.size();
  stats_.collectMicros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - collectStart).count();

  // Light: direction, colour and ambient; a morning-weak light also warms the unlit parts.
  Vec3 toLight{0, 0.6f, -0.8f};
  Vec3 lightColor{0.7f, 0.7f, 0.7f};
  Vec3 ambient{0.35f, 0.37f, 0.42f};
  Vec3 grade{1, 1, 1};
  if (engine::Light* l = Usable(light_)) {
    toLight = Normalised(l->Direction() * -1.0f);
    const Vec3 warm = WarmTint(l->intensity, 1.0f);
    const float k = l->intensity * kExposure;
    lightColor = {l->color.r * k * warm.x, l->color.g * k * warm.y, l->color.b * k * warm.z};
    // Soft early light: the fill rises a little as the sun weakens.
    const Vec3 warmFill = WarmTint(l->intensity, 0.7f) * (1.0f + 0.3f * Earliness(l->intensity));
    ambient = {l->ambient.r * warmFill.x, l->ambient.g * warmFill.y, l->ambient.b * warmFill.z};
    // Unlit surfaces (the sky) follow the light's strength a little, and its warmth.
    const float dim = 1.0f - 0.15f * Earliness(l->intensity);
    grade = {warm.x * dim, warm.y * dim, warm.z * dim};
  }

  // The 3D text and the sparks are laid out first: whether the world needs
  // depth depends on where they stand. A glyph atlas that fills up meanwhile
  // starts afresh, and the layout with it, before anything is drawn.
  const bool sparks = motion_.particles && !motion_.particles->Live().empty();
  quads_.ResetStats();
  quads_.Begin(viewProj);
  if (!texts_.empty() || sparks) {
    std::function<void()> drawPending = std::move(atlas_.beforeReset);
    bool refilled = false;
    atlas_.beforeReset = [&] {
      quads_.Discard();
      refilled = true;
    };
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        if (!refilled) break;
        quads_.Discard();
        atlas_.beforeReset = drawPending;  // what does not fit even a fresh atlas goes as it always went
      }
      for (const engine::Text3D* t : texts_) DrawText3D(*t, pixelsPerUnit);
      if (sparks) DrawParticles();
    }
    atlas_.beforeReset = std::move(drawPending);
  }
  ChooseDepth(viewProj, quads_.Queued());

  // An opaque first quad over the whole view (the sky) leaves nothing of a clear to see.
  if (!FirstCoversView(viewProj)) gl_.Clear(GL_COLOR_BUFFER_BIT);
  gl_.DepthFunc(GL_LEQUAL);
  // Depth only sorts the quads of one sorting order among themselves: an
  // order of one quad (the sky) is drawn without it. Only the part of the
  // drawable that such orders cover is ever cleared and tested, just before
  // the first use and again between orders when something wrote to it: a
  // whole-screen depth clear costs a software rasterizer about as much as
  // the sky.
  const PixelRect depthArea = DepthArea(viewProj, drawableW, drawableH);
  bool depthWritten = false, depthClear = false;
  auto clearDepth = [&] {
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(depthArea.x, depthArea.y, depthArea.w, depthArea.h);
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
    gl_.Disable(GL_SCISSOR_TEST);
    depthClear = true;
  };
  const bool plain = grade.x == 1.0f && grade.y == 1.0f && grade.z == 1.0f;
  if (!vertices_.empty()) {
    gl_.UseProgram(plainProgram_);
    gl_.UniformMatrix4fv(plainViewProjLoc_, 1, GL_FALSE, viewProj);
    gl_.Uniform1i(plainTexLoc_, 0);
    gl_.UseProgram(unlitProgram_);
    gl_.UniformMatrix4fv(unlitViewProjLoc_, 1, GL_FALSE, viewProj);
    gl_.Uniform1i(unlitTexLoc_, 0);
    gl_.Uniform3f(unlitGradeLoc_, grade.x, grade.y, grade.z);
    gl_.UseProgram(program_);
    gl_.UniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, viewProj);
    gl_.Uniform1i(texLoc_, 0);
    gl_.Uniform3f(toLightLoc_, toLight.x, toLight.y, toLight.z);
    gl_.Uniform3f(lightColorLoc_, lightColor.x, lightColor.y, lightColor.z);
    gl_.Uniform3f(ambientLoc_, ambient.x, ambient.y, ambient.z);
    gl_.Uniform3f(gradeLoc_, grade.x, grade.y, grade.z);
    gl_.Uniform1f(litLoc_, 1.0f);
    gl_.ActiveTexture(GL_TEXTURE0);
    layout_.Use();
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                   GL_STREAM_DRAW);
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    indices_.Bind(vertices_.size() / 4);
    int lastOrder = batches_.front().order;
    GLuint lastProgram = 0;
    bool blendOff = false;  // the frame starts with blending on
    bool depthOn = false;
    for (const Batch& b : batches_) {
      if (b.quads == 0) continue;
      // A higher sorting order always lies on top of a lower one.
      if (b.order != lastOrder) {
        if (depthWritten) {
          depthClear = false;
          depthWritten = false;
        }
        lastOrder = b.order;
      }
      const bool depth = b.depth;
      if (depth != depthOn) {
        if (depth) {
          gl_.Enable(GL_DEPTH_TEST);
        } else {
          gl_.Disable(GL_DEPTH_TEST);
        }
        depthOn = depth;
      }
      if (depth) {
        if (!depthClear) clearDepth();
        gl_.DepthMask(b.transparent ? GL_FALSE : GL_TRUE);
        depthWritten = depthWritten || !b.transparent;
      }
      const GLuint use = b.lit ? program_ : (plain && b.white ? plainProgram_ : unlitProgram_);
      if (use != lastProgram) {
        gl_.UseProgram(use);
        lastProgram = use;
      }
      if (b.opaque != blendOff) {
        if (b.opaque) {
          gl_.Disable(GL_BLEND);
        } else {
          gl_.Enable(GL_BLEND);
        }
        blendOff = b.opaque;
      }
      textures_.BindEnlarged(b.texture, b.enlarged);
      gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
                       at(b.firstQuad * 6 * sizeof(std::uint32_t)));
      ++stats_.drawCalls;
    }
    layout_.Done();
    if (blendOff) gl_.Enable(GL_BLEND);
  }

  // 3D text on top of the world it stands in, then the sparks over both.
  if (!texts_.empty() || sparks) {
    // Behind what the last sorting order wrote to the depth buffer; with
    // nothing written, nothing to test. Outside the area the depth buffer
    // holds this frame's depth every test would pass, so there none is made.
    gl_.DepthMask(GL_FALSE);
    if (depthWritten) {
      const PixelRect& a = depthArea;
      // Only the pieces the text and sparks can reach are drawn: on the page
      // each piece is a dozen calls out to the browser.
      const PixelRect reach = QueuedArea(viewProj, drawableW, drawableH);
      auto meets = [](const PixelRect& p, const PixelRect& q) {
        return p.w > 0 && p.h > 0 && p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
      };
      gl_.Enable(GL_SCISSOR_TEST);
      if (meets(a, reach)) {
        gl_.Enable(GL_DEPTH_TEST);
        gl_.Scissor(a.x, a.y, a.w, a.h);
        quads_.Flush(true);
        gl_.Disable(GL_DEPTH_TEST);
      }
      // Below, above, left and right of it.
      const PixelRect around[] = {{0, 0, drawableW, a.y},
                                  {0, a.y + a.h, drawableW, drawableH - a.y - a.h},
                                  {0, a.y, a.x, a.h},
                                  {a.x + a.w, a.y, drawableW - a.x - a.w, a.h}};
      for (const PixelRect& r : around) {
        if (!meets(r, reach)) continue;
        gl_.Scissor(r.x, r.y, r.w, r.h);
        quads_.Flush(true);
      }
      gl_.Disable(GL_SCISSOR_TEST);
      quads_.Discard();
    } else {
      gl_.Disable(GL_DEPTH_TEST);
      quads_.Flush();
    }
    stats_.textsDrawn = texts_.size();
    stats_.drawCalls += quads_.DrawCalls();
  }
  gl_.DepthMask(GL_TRUE);
  gl_.Disable(GL_DEPTH_TEST);
}

}  // namespace engine::sdl
