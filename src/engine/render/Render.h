// Render data, headless: textures, materials, renderers, lights, the camera
// and 3D text. The front end reads these each frame and draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

// RGBA8 pixels, row 0 at the bottom; repeats in both directions.
class Texture {
 public:
  Texture(int width, int height, std::string name = {});  // sizes below 1 count as 1
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Name() const { return name_; }
  std::uint32_t Pixel(int x, int y) const;              // wraps x and y
  void SetPixel(int x, int y, Color c);                 // wraps too; channels clamped to [0, 1]
  void SetPixelRgba(int x, int y, std::uint32_t rgba);  // 0xAABBGGRR, little-endian RGBA bytes
  static std::uint32_t PackRgba(Color c);
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
  std::uint64_t Version() const { return version_; }  // changes with every edit
  bool filterLinear = true;

 private:
  int width_, height_;
  std::string name_;
  std::vector<std::uint32_t> pixels_;
  std::uint64_t version_ = 1;
};

enum class Shading { Lit, Unlit };

class Material {
 public:
  std::string name;
  Color color{1, 1, 1, 1};
  std::shared_ptr<Texture> texture;
  Vec2 mainTextureScale{1, 1};
  Vec2 mainTextureOffset{0, 0};
  Shading shading = Shading::Lit;
};

enum class MeshKind { Box, Quad };

class Renderer : public ComponentOf<Renderer> {
 public:
  Renderer() = default;
  Renderer(const Renderer& o);

  // "Give a renderer a material": shared, later edits of the material show here
  // too. Drops the own copy, so the next OwnMaterial() copies the new material.
  void SetSharedMaterial(std::shared_ptr<Material> m);
  const std::shared_ptr<Material>& SharedMaterial() const { return shared_; }
  // The renderer's own copy, made from the shared one on first use (a default
  // material when none is shared); edits touch this renderer alone. A clone of
  // the renderer gets its own copy of this copy.
  Material& OwnMaterial();
  // What to draw with: the own copy if there is one, else the shared material.
  const Material* DrawMaterial() const;
  bool HasOwnMaterial() const { return own_ != nullptr; }

  MeshKind mesh = MeshKind::Box;
  bool visible = true;
  int sortingOrder = 0;  // lower draws first (backgrounds)

 private:
  std::shared_ptr<Material> shared_;
  std::shared_ptr<Material> own_;
};

class Light : public ComponentOf<Light> {
 public:
  float intensity = 1;
  Color color{1, 1, 1, 1};
  Color ambient{0.35f, 0.37f, 0.42f, 1};
  // Direction the light shines along, in the world (from its transform's rotation).
  Vec3 Direction() const;
};

// Camera looking along +z (its rotation is not used: the game is flat). The
// orthographic view always holds `minVisibleSize` (world units), whatever the
// window's shape, centred on the camera plus `viewCentreOffset`.
class Camera : public ComponentOf<Camera> {
 public:
  bool orthographic = true;
  float fieldOfView = 60;  // vertical, degrees; perspective only
  Vec2 minVisibleSize{20, 12};
  Vec2 viewCentreOffset{0, 0};  // world offset of the view centre from the camera
  // Portrait screens (taller than wide), when above 0 (orthographic only): the
  // view is exactly this wide, its centre at the camera's x plus
  // portraitViewOffset.x, and the height of the camera's y plus
  // portraitViewOffset.y stands at portraitAnchorShare of the view's height
  // above its bottom edge (0: it is the bottom edge). So what stands there
  // fills the width and keeps its place on the screen on every tall shape,
  // from a tablet to a long phone.
  float portraitVisibleWidth = 0;
  Vec2 portraitViewOffset{0, 0};
  float portraitAnchorShare = 0;
  Color backgroundColor{0.1f, 0.1f, 0.15f, 1};

  // Whether the portrait framing applies to a screen of this size.
  bool PortraitFraming(int screenW, int screenH) const;
  // Half the visible height for a screen of this size.
  float OrthographicSize(int screenW, int screenH) const;
  // Screen pixels (y up, z = distance in front of the camera) to world, and
  // back. In perspective every point at distance 0 is the camera itself.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Screen size used for the conversion (the engine's input screen size).
  int ScreenWidth() const;
  int ScreenHeight() const;
  // World rectangle that the camera sees (perspective: in the plane z = 0):
  // min x, min y, max x, max y.
  void VisibleRect(float& minX, float& minY, float& maxX, float& maxY) const;

  // The first camera on an active object tagged "MainCamera", else the first
  // camera on an active object; nullptr when there is none.
  static Camera* Main(Scene& scene);

 private:
  // Half the visible height and width at a distance in front of the camera.
  void HalfExtents(float depth, float& halfW, float& halfH) const;
};

enum class TextAnchor { Left, Centre, Right };

class Text3D : public ComponentOf<Text3D> {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float characterSize = 0.5f;  // world height of a line
  TextAnchor anchor = TextAnchor::Left;
};

}  // namespace engine
