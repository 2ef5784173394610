/*
 * Holds the pixel, material and view arithmetic behind what is drawn. Textures keep packed pixels
 * and raise a version on each write, and renderers choose between a shared material and a private
 * copy. For the camera, the screen size gives the half extents and the framing gives the view
 * centre; both point conversions and the visible rectangle are built from those two, so they agree
 * with each other. Finding the main camera keeps its last tagged result in statics shared by all
 * callers.
 */
#include "engine/render/Render.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// The % operator keeps the sign of v, so negatives are shifted up: with n = 8, -1 gives -1 and
// then 7.
int Wrap(int v, int n) {
  const int r = v % n;  // n >= 1, so no overflow
  return r < 0 ? r + n : r;
}

std::uint32_t Channel(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  return static_cast<std::uint32_t>(std::lround(v * 255.0f));
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

}  // namespace

// ---- Texture ----

Texture::Texture(int width, int height, std::string name)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), name_(std::move(name)) {
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0xFFFFFFFFu);
}

std::uint32_t Texture::Pixel(int x, int y) const {
  return pixels_[static_cast<std::size_t>(Wrap(y, height_)) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(Wrap(x, width_))];
}

// Red lands in the lowest byte: opaque red packs to 0xFF0000FF.
std::uint32_t Texture::PackRgba(Color c) {
  return Channel(c.r) | (Channel(c.g) << 8) | (Channel(c.b) << 16) | (Channel(c.a) << 24);
}

void Texture::SetPixel(int x, int y, Color c) { SetPixelRgba(x, y, PackRgba(c)); }

void Texture::SetPixelRgba(int x, int y, std::uint32_t rgba) {
  pixels_[static_cast<std::size_t>(Wrap(y, height_)) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(Wrap(x, width_))] = rgba;
  // Counts writes, not differences: storing the same value again still raises it.
  ++version_;
}

// ---- Renderer ----

Renderer::Renderer(const Renderer& o)
    : ComponentOf(o),
      mesh(o.mesh),
      visible(o.visible),
      sortingOrder(o.sortingOrder),
      shared_(o.shared_),
      own_(o.own_ ? std::make_shared<Material>(*o.own_) : nullptr) {}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  shared_ = std::move(m);
  own_.reset();
}

// The reference points into own_, so it must not be kept across SetSharedMaterial(), which
// releases that copy.
Material& Renderer::OwnMaterial() {
  if (!own_) own_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
  return *own_;
}

const Material* Renderer::DrawMaterial() const { return own_ ? own_.get() : shared_.get(); }

// ---- Light ----

Vec3 Light::Direction() const {
  const Vec3 forward{0, 0, 1};
  return HasObject() ? GetTransform().Rotation().Rotate(forward) : forward;
}

// ---- Camera ----

int Camera::ScreenWidth() const { return HasObject() ? std::max(GetEngine().GetInput().screenWidth, 1) : 1280; }

// At least 1, as for the width, so the conversions can divide by either; a camera without an
// object assumes 1280 by 720.
int Camera::ScreenHeight() const { return HasObject() ? std::max(GetEngine().GetInput().screenHeight, 1) : 720; }

bool Camera::PortraitFraming(int screenW, int screenH) const {
  return orthographic && portraitVisibleWidth > 0 && screenW > 0 && screenH > screenW;
}

float Camera::OrthographicSize(int screenW, int screenH) const {
  const float halfH = minVisibleSize.y * 0.5f;
  if (screenW <= 0 || screenH <= 0) return halfH;
  const float aspect = static_cast<float>(screenW) / static_cast<float>(screenH);
  // Half the fixed width over the aspect: width 10 on a 500 by 1000 screen gives 5 / 0.5 = 10, and
  // HalfExtents() turns that back into a half width of 5.
  if (PortraitFraming(screenW, screenH)) return portraitVisibleWidth * 0.5f / aspect;
  // The larger need wins, so both minimum sides fit. For 20 by 12, a square screen needs max(6,
  // 10) = 10, while 1280 by 720 needs max(6, 5.625) = 6.
  return std::max(halfH, minVisibleSize.x / (2.0f * aspect));
}

void Camera::HalfExtents(float depth, float& halfW, float& halfH) const {
  const int w = ScreenWidth(), h = ScreenHeight();
  // Depth matters in perspective only, where the extents shrink to zero at the camera itself.
  halfH = orthographic ? OrthographicSize(w, h) : depth * Tan(fieldOfView * 0.5f * kDegToRad);
  halfW = halfH * static_cast<float>(w) / static_cast<float>(h);
}

namespace {
Vec3 ViewCentre(const Camera& c) {
  const Vec3 p = c.HasObject() ? c.GetTransform().Position() : Vec3{};
  const int w = c.ScreenWidth(), h = c.ScreenHeight();
  if (c.PortraitFraming(w, h)) {
    const float halfH = c.OrthographicSize(w, h);
    // Places the anchor height at its share of the view: with halfH 10 and share 0.25 the centre
    // rises by 5, so the bottom edge is 5 below the anchor, a quarter of the full 20.
    return {p.x + c.portraitViewOffset.x, p.y + c.portraitViewOffset.y + halfH * (1.0f - 2.0f * c.portraitAnchorShare),
            p.z};
  }
  return {p.x + c.viewCentreOffset.x, p.y + c.viewCentreOffset.y, p.z};
}
}  // namespace

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  float halfW, halfH;
  HalfExtents(screen.z, halfW, halfH);
  const Vec3 c = ViewCentre(*this);
  const float nx = screen.x / static_cast<float>(ScreenWidth()) * 2.0f - 1.0f;
  const float ny = screen.y / static_cast<float>(ScreenHeight()) * 2.0f - 1.0f;
  return {c.x + nx * halfW, c.y + ny * halfH, c.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 c = ViewCentre(*this);
  const float depth = world.z - c.z;
  float halfW, halfH;
  HalfExtents(depth, halfW, halfH);
  // A perspective point at depth 0 has zero extents; it maps to the middle of the screen instead
  // of dividing by zero.
  auto ndc = [](float d, float half) { return half == 0.0f ? 0.0f : d / half; };
  const float nx = ndc(world.x - c.x, halfW);
  const float ny = ndc(world.y - c.y, halfH);
  return {(nx + 1.0f) * 0.5f * static_cast<float>(ScreenWidth()),
          (ny + 1.0f) * 0.5f * static_cast<float>(ScreenHeight()), depth};
}

void Camera::VisibleRect(float& minX, float& minY, float& maxX, float& maxY) const {
  const Vec3 c = ViewCentre(*this);
  float halfW, halfH;
  // Distance from the camera to the plane z = 0: a camera at z = -10 uses 10. At or beyond the
  // plane it is 0, and a perspective rectangle collapses to a point.
  HalfExtents(std::max(-c.z, 0.0f), halfW, halfH);
  minX = c.x - halfW;
  maxX = c.x + halfW;
  minY = c.y - halfH;
  maxY = c.y + halfH;
}

Camera* Camera::Main(Scene& scene) {
  // Landings and the front end ask often, and a tall tower makes the scan long:
  // the tagged camera found last is kept while it stays live, tagged and active.
  static Handle<Camera> cached;
  static const Scene* cachedScene = nullptr;
  if (Camera* c = cached.Get(); c && cachedScene == &scene && !c->IsDestroyed() && c->GetObject().tag == "MainCamera" &&
                                c->GetObject().ActiveInHierarchy()) {
    return c;
  }
  // The tag first: it is cheap to compare, and a tower holds many objects without a camera.
  for (const auto& o : scene.Objects()) {
    if (o->tag != "MainCamera" || o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
    if (Camera* c = o->GetComponent<Camera>()) {
      cached = c;
      cachedScene = &scene;
      return c;
    }
  }
  // This fallback is not cached, so a camera tagged later is picked up on the next call.
  for (const auto& o : scene.Objects()) {
    if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
    if (Camera* c = o->GetComponent<Camera>()) return c;
  }
  return nullptr;
}

}  // namespace engine
