// Drawing of the world: every renderer of an active object that the camera
// can see, then the 3D text. Objects outside the camera's rectangle cost a
// few arithmetic operations each and no GL work; visible boxes are batched
// into one vertex buffer and drawn with one call per texture and sorting order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Render.h"
#include "engine/sdl/GlApi.h"
#include "engine/sdl/GlyphAtlas.h"
#include "engine/sdl/QuadBatch.h"
#include "engine/sdl/TextureCache.h"

namespace engine {
class Scene;
class SceneObject;
class PhysicsWorld;
class ParticleSystem;
}  // namespace engine

namespace engine::sdl {

struct WorldStats {
  std::size_t objectsVisited = 0;
  std::size_t renderersDrawn = 0;
  std::size_t textsDrawn = 0;
  std::size_t drawCalls = 0;
  double collectMicros = 0;  // walking the scene and culling
};

// A quad's rectangle on screen (device coordinates) and its depth (world z).
struct QuadBounds {
  float minX, minY, maxX, maxY, minZ, maxZ;
  bool Flat() const { return minZ == maxZ; }
};

// What moves between the engine's steps: drawn, never written back.
struct MotionFrame {
  const engine::PhysicsWorld* physics = nullptr;  // bodies between their last two poses
  float stepFraction = 1;
  const engine::ParticleSystem* particles = nullptr;
  engine::Vec2 shake{};  // added to the view, world units
};

class WorldDrawer {
 public:
  WorldDrawer(const GlApi& gl, QuadIndices& indices, QuadBatch& quads, GlyphAtlas& atlas, TextureCache& textures)
      : gl_(gl), indices_(indices), quads_(quads), atlas_(atlas), textures_(textures) {}
  ~WorldDrawer();
  bool Init(std::string& error);
  // Clears to the camera's background colour and draws the world into a
  // drawable of this size. Without a camera only clears.
  void Draw(engine::Scene& scene, int drawableW, int drawableH);
  // For the next Draw calls.
  void SetMotion(const MotionFrame& motion) { motion_ = motion; }
  const WorldStats& Stats() const { return stats_; }

 private:
  struct Placement {
    engine::Vec3 position;
    engine::Quat rotation;
    engine::Vec3 scale;
    bool unrotated;
  };
  struct View {
    float minX, minY, maxX, maxY;  // orthographic: the visible rectangle
    bool orthographic;
    engine::Vec3 eye;
    float tanHalfX, tanHalfY;  // perspective: half extents per unit of depth
    float pixelsPerUnit;       // orthographic: on the drawable
  };
  struct Item {
    const engine::Renderer* renderer;
    const engine::Material* material;
    GLuint texture;
    int order;
    bool transparent;
    bool opaque;  // every pixel covers what is behind it: drawn without blending
    bool lit;
    bool enlarged;  // its texture is only ever enlarged on screen
    bool white;     // the material's colour leaves the texture as it is
    float depth;
  };
  struct Batch {
    int order;
    bool transparent;
    bool opaque;
    bool lit;
    bool enlarged;
    bool white;
    GLuint texture;
    std::size_t firstQuad, quads;
    bool depth = false;  // drawn with the depth test
  };
  struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float tx, ty, tz;
    float u, v;
    float faceU, faceV, faceW, faceH;  // place on the face (0..1) and the face's size in world units
    std::uint8_t r, g, b, a;
  };
  static void SetLayout(const GlApi& gl);  // of Vertex

  // A parent with many children (a tall tower): its unturned leaf children
  // by height in its own units, so a frame looks at the few near the view
  // only; the others (turned, or with children) are always walked.
  struct HeightIndex {
    struct Span {
      float low, high;  // local y, the child's own extent
      std::uint32_t child;
    };
    std::uint64_t stamp = 0;
    std::uint64_t usedFrame = 0;
    std::vector<Span> byLow;  // sorted by low
    float widest = 0;         // the largest high - low
    std::vector<std::uint32_t> always;
  };
  const HeightIndex& IndexOf(const engine::Transform& parent);
  void Walk(engine::SceneObject& o, const Placement& parent, const View& view);
  bool MaybeVisible(const Placement& p, const View& view, float margin) const;
  bool Enlarged(const engine::Material& m, const Placement& p, const View& view) const;
  void Lookup(engine::Scene& scene);
  // In pixels of the drawable, lower left corner first.
  struct PixelRect {
    int x, y, w, h;
  };
  PixelRect DepthArea(const float* viewProj, int drawableW, int drawableH) const;
  // What the queued text and sparks can touch.
  PixelRect QueuedArea(const float* viewProj, int drawableW, int drawableH) const;
  static PixelRect PixelsOf(float minX, float minY, float maxX, float maxY, int drawableW, int drawableH);
  void ChooseDepth(const float* viewProj, const std::vector<QuadVertex>& over);
  bool FirstCoversView(const float* viewProj) const;
  void EmitBox(const Item& item);
  void DrawText3D(const engine::Text3D& text, float pixelsPerUnit);
  void DrawParticles();

  const GlApi& gl_;
  QuadIndices& indices_;
  QuadBatch& quads_;
  GlyphAtlas& atlas_;
  TextureCache& textures_;

  GLuint program_ = 0, unlitProgram_ = 0, plainProgram_ = 0, vbo_ = 0;
  VertexLayout layout_;  // of vbo_
  GLint unlitViewProjLoc_ = -1, unlitTexLoc_ = -1, unlitGradeLoc_ = -1;
  GLint plainViewProjLoc_ = -1, plainTexLoc_ = -1;
  GLint viewProjLoc_ = -1, texLoc_ = -1, toLightLoc_ = -1, lightColorLoc_ = -1, ambientLoc_ = -1, litLoc_ = -1,
        gradeLoc_ = -1;

  engine::Handle<engine::Light> light_;
  engine::Handle<engine::Camera> camera_;
  engine::Handle<engine::SceneObject> sceneMarker_;
  int lookupCountdown_ = 0;

  View view_{};
  std::unordered_map<const engine::Transform*, HeightIndex> heightIndex_;
  std::uint64_t frame_ = 0;
  std::vector<std::uint32_t> picked_;
  std::vector<Item> items_;
  std::vector<const engine::Text3D*> texts_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<QuadBounds> bounds_;
  WorldStats stats_;
  MotionFrame motion_;
};

}  // namespace engine::sdl
