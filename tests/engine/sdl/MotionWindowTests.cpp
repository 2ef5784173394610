// Falling bodies move on screen in every frame, whatever the display's rate:
// the front end draws them between the engine's 50 Hz steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "WindowRun.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace {

using namespace engine;

void BuildFall(Scene& s) {
  SceneObject* cam = s.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->GetTransform().SetPosition({0, 0, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->minVisibleSize = {20, 20};
  camera->backgroundColor = {0.05f, 0.05f, 0.08f, 1};

  // Steady speed, no gravity: each frame should show it exactly v * dt lower.
  SceneObject* box = s.CreateObject("Box");
  box->GetTransform().SetPosition({0, 8, 0});
  box->GetTransform().SetLocalScale({3, 2, 2});
  Material& m = box->AddComponent<Renderer>()->OwnMaterial();
  m.color = {1, 0.1f, 0.1f, 1};
  m.shading = Shading::Unlit;
  auto* body = box->AddComponent<RigidBody>();
  body->SetUseGravity(false);
  body->SetVelocity({0, -12, 0});
  box->AddComponent<BoxCollider>();
}

// Lowest screen row (y up) of the red box in the middle column, or -1.
int BoxBottom(const Picture& pic) {
  const int x = pic.width / 2;
  for (int y = 0; y < pic.height; ++y) {
    const Color c = pic.At(x, y);
    if (c.r > 0.7f && c.g < 0.3f) return y;
  }
  return -1;
}

TEST(MotionInWindow, AFallingBodyMovesInEveryFrameAtAnyRate) {
  for (int hz : {60, 90, 144}) {
    SCOPED_TRACE(hz);
    Engine engine;
    engine.RegisterScene("Fall", BuildFall);
    engine.LoadScene("Fall");
    engine::sdl::WindowOptions options;
    options.width = 640;
    options.height = 480;
    options.frameSeconds = 1.0 / hz;
    RunAndShoot(engine, 2, {}, options);
    std::vector<int> rows;
    for (int i = 0; i < 7; ++i) rows.push_back(BoxBottom(RunAndShoot(engine, 1, {}, options)));
    // 12 units a second on 480 rows for 20 units: 288 / hz pixels a frame.
    const double perFrame = 288.0 / hz;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_GE(rows[i - 1], 0);
      const int moved = rows[i - 1] - rows[i];
      EXPECT_GE(moved, static_cast<int>(perFrame * 0.5)) << "a frame without movement is a stutter";
      EXPECT_LE(moved, static_cast<int>(perFrame * 1.5) + 1);
    }
  }
}

}  // namespace

namespace {

// A tower of 2,000 one-unit blocks, red and blue in turns, with the camera
// on its top: under one parent (found by height) or as 2,000 roots (each
// walked). One block leans and one carries a child of its own.
Transform* g_tower = nullptr;
void BuildTower(Scene& s, bool underOneParent) {
  SceneObject* cam = s.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->GetTransform().SetPosition({0, 1990, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->minVisibleSize = {20, 20};
  camera->backgroundColor = {0.05f, 0.05f, 0.08f, 1};
  SceneObject* base = s.CreateObject("Tower");
  base->GetTransform().SetPosition({0, 0.5f, 0});
  g_tower = &base->GetTransform();
  for (int i = 0; i < 2000; ++i) {
    SceneObject* block = s.CreateObject("Block");
    if (underOneParent) block->GetTransform().SetParent(g_tower, false);
    const float x = static_cast<float>(i % 7) - 3;
    block->GetTransform().SetLocalPosition({x, static_cast<float>(i) + (underOneParent ? 0 : 0.5f), 0});
    block->GetTransform().SetLocalScale({4, 1, 1});
    Material& m = block->AddComponent<Renderer>()->OwnMaterial();
    m.color = i % 2 ? Color{0.1f, 0.2f, 1, 1} : Color{1, 0.1f, 0.1f, 1};
    m.shading = Shading::Unlit;
    if (i == 1985) block->GetTransform().SetLocalEulerAngles({0, 0, 30});
    if (i == 1995) {
      SceneObject* flag = s.CreateObject("Flag");
      flag->GetTransform().SetParent(&block->GetTransform(), false);
      flag->GetTransform().SetLocalPosition({0, 1, -1});
      flag->GetTransform().SetLocalScale({0.25f, 1, 1});
      Material& f = flag->AddComponent<Renderer>()->OwnMaterial();
      f.color = {0.1f, 1, 0.1f, 1};
      f.shading = Shading::Unlit;
    }
  }
}

// Green pixels in the picture.
int GreenPixels(const Picture& pic) {
  int n = 0;
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const Color c = pic.At(x, y);
      if (c.g > 0.7f && c.r < 0.3f) ++n;
    }
  }
  return n;
}

}  // namespace

// The drawer finds a tall tower's blocks near the view by height: the
// picture is the one every block walked gives, and a block moved from the
// bottom into the view, or a new one put there, shows at once.
TEST(TowerInWindow, BlocksFoundByHeightDrawTheSamePicture) {
  engine::sdl::WindowOptions options;
  options.width = 320;
  options.height = 320;
  Picture pics[2];
  for (const bool underOneParent : {true, false}) {
    Engine engine;
    engine.RegisterScene("Tower", [underOneParent](Scene& s) { BuildTower(s, underOneParent); });
    engine.LoadScene("Tower");
    pics[underOneParent ? 0 : 1] = RunAndShoot(engine, 2, {}, options);
    if (!underOneParent) continue;
    // The lowest block moves up into the view and turns green.
    SceneObject& lowest = g_tower->Children().front()->GetObject();
    lowest.GetTransform().SetLocalPosition({1, 1989, 0});
    lowest.GetComponent<Renderer>()->OwnMaterial().color = {0.1f, 1, 0.1f, 1};
    const int greenBefore = GreenPixels(pics[0]);
    EXPECT_GT(GreenPixels(RunAndShoot(engine, 1, {}, options)), greenBefore + 500);
    // Back down, then a new block put into the view.
    lowest.GetTransform().SetLocalPosition({0, 0, 0});
    EXPECT_EQ(GreenPixels(RunAndShoot(engine, 1, {}, options)), greenBefore);
    SceneObject* added = engine.CurrentScene().CreateObject("Added");
    added->GetTransform().SetParent(g_tower, false);
    added->GetTransform().SetLocalPosition({1, 1989, -0.1f});
    added->GetTransform().SetLocalScale({4, 1, 1});
    Material& m = added->AddComponent<Renderer>()->OwnMaterial();
    m.color = {0.1f, 1, 0.1f, 1};
    m.shading = Shading::Unlit;
    EXPECT_GT(GreenPixels(RunAndShoot(engine, 1, {}, options)), greenBefore + 500);
  }
  ASSERT_EQ(pics[0].width, pics[1].width);
  EXPECT_GT(GreenPixels(pics[0]), 0) << "the leaning block's neighbour carries the flag in view";
  EXPECT_TRUE(pics[0].rgb == pics[1].rgb) << "the same picture as with every block walked";
}

// Opaque surfaces are drawn without blending, so a see-through texture on an
// opaque material must still show what is behind it; once its pixels are
// made solid it covers it.
TEST(TowerInWindow, ASeeThroughTextureOnAnOpaqueMaterialStillBlends) {
  auto texture = std::make_shared<Texture>(2, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, {1, 1, 1, 0.5f});
  }
  Engine engine;
  engine.RegisterScene("Glass", [texture](Scene& s) {
    SceneObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->minVisibleSize = {20, 20};
    for (const bool front : {false, true}) {
      SceneObject* box = s.CreateObject(front ? "Glass" : "Wall");
      box->GetTransform().SetPosition({0, 0, front ? 0.0f : 5.0f});
      box->GetTransform().SetLocalScale({front ? 10.0f : 30.0f, front ? 10.0f : 30.0f, 1});
      Material& m = box->AddComponent<Renderer>()->OwnMaterial();
      m.color = front ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1};
      m.shading = Shading::Unlit;
      if (front) m.texture = texture;
    }
  });
  engine.LoadScene("Glass");
  engine::sdl::WindowOptions options;
  options.width = 200;
  options.height = 200;
  const Color seeThrough = RunAndShoot(engine, 2, {}, options).At(100, 100);
  EXPECT_GT(seeThrough.r, 0.9f);
  EXPECT_NEAR(seeThrough.g, 0.5f, 0.06f) << "half the red wall shows through";
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, {1, 1, 1, 1});
  }
  const Color solid = RunAndShoot(engine, 1, {}, options).At(100, 100);
  EXPECT_GT(solid.g, 0.95f) << "the solid texture covers the wall";
}

// A texture drawn larger than itself skips its smaller levels; the same
// texture drawn smaller in the same frame, in the world or on the canvas,
// must still be averaged down (a fine checker reads as grey, not as noise).
TEST(TowerInWindow, AFineTextureReadsAsItsAverageWhereverItIsDrawnSmall) {
  auto checker = std::make_shared<Texture>(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) checker->SetPixel(x, y, (x + y) % 2 ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
  }
  Engine engine;
  engine.RegisterScene("Checker", [checker](Scene& s) {
    SceneObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->GetTransform().SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->minVisibleSize = {20, 20};
    camera->backgroundColor = {1, 0, 0, 1};
    // 10 pixels a unit: 3.2 texels a pixel on the small quad, 0.8 on the large one.
    for (const auto& [name, x, side] : {std::tuple{"Small", -5.0f, 2.0f}, std::tuple{"Large", 4.0f, 8.0f}}) {
      SceneObject* quad = s.CreateObject(name);
      quad->GetTransform().SetPosition({x, 4, 0});
      quad->GetTransform().SetLocalScale({side, side, 1});
      auto* r = quad->AddComponent<Renderer>();
      r->mesh = MeshKind::Quad;
      Material& m = r->OwnMaterial();
      m.shading = Shading::Unlit;
      m.texture = checker;
    }
    SceneObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    SceneObject* icon = s.CreateObject("Icon", canvas);
    auto* rect = icon->AddComponent<RectTransform>();
    rect->sizeDelta = {120, 120};
    rect->SetAnchoredPosition({0, -220});
    icon->AddComponent<Image>()->texture = checker;
  });
  engine.LoadScene("Checker");
  engine::sdl::WindowOptions options;
  options.width = 200;
  options.height = 200;
  const Picture pic = RunAndShoot(engine, 2, {}, options);
  // Lightest and darkest grey in a square of `half` pixels either side of a point.
  auto range = [&](int cx, int cy, int half, float& low, float& high) {
    low = 1;
    high = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
      for (int x = cx - half; x <= cx + half; ++x) {
        const Color c = pic.At(x, y);
        EXPECT_LT(std::fabs(c.r - c.g), 0.05f) << "the checker covers " << x << "," << y;
        low = std::min(low, c.g);
        high = std::max(high, c.g);
      }
    }
  };
  float low = 0, high = 0;
  range(50, 140, 6, low, high);
  EXPECT_GT(low, 0.3f) << "the small quad in the world";
  EXPECT_LT(high, 0.7f) << "the small quad in the world";
  range(100, 54, 6, low, high);
  EXPECT_GT(low, 0.3f) << "the icon on the canvas";
  EXPECT_LT(high, 0.7f) << "the icon on the canvas";
  range(140, 140, 20, low, high);
  EXPECT_GT(high - low, 0.5f) << "the large quad shows its texels";
}
