// Falling bodies move on screen in every frame, whatever the display's rate:
// the front end draws them between the engine's 50 Hz steps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WindowRun.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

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
