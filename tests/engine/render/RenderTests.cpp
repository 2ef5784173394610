/*
 * Checks the data that drawing relies on, without looking at a drawn picture: which material a
 * renderer uses, how a texture stores pixels, how a camera converts between screen and world, and
 * where a light points. The scene tests build a small scene through the fixture, then find its
 * objects by name and change them directly. Expected values are worked out by hand from sizes and
 * angles, so a changed convention for axes, signs or byte order fails here.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/Engine.h"
#include "engine/render/Render.h"

using namespace engine;

namespace {

class RenderFixture : public ::testing::Test {
 protected:
  // Registers and loads the scene, then runs one frame before asking for the current scene. The
  // reference belongs to the fixture's engine and lasts no longer than it.
  Scene& Build(std::function<void(Scene&)> builder) {
    engine.RegisterScene("R", std::move(builder));
    engine.LoadScene("R");
    engine.Frame(1.0f / 60);
    return engine.CurrentScene();
  }
  Engine engine;
};

// The default tolerance suits world units; callers comparing screen pixels pass a wider one.
void ExpectNear(Vec3 got, Vec3 want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

TEST_F(RenderFixture, OwnMaterialIsPrivateToItsRendererAndToEachClone) {
  Scene& s = Build([](Scene& sc) {
    sc.CreateObject("Block")->AddComponent<Renderer>();
    sc.CreateObject("Base")->AddComponent<Renderer>();
  });
  auto design = std::make_shared<Material>();
  design->color = {0.2f, 0.4f, 0.6f, 1};
  Renderer* block = s.Find("Block")->GetComponent<Renderer>();
  Renderer* base = s.Find("Base")->GetComponent<Renderer>();
  block->SetSharedMaterial(design);
  base->SetSharedMaterial(design);

  block->OwnMaterial().color = kRed;
  // The second call must return the same copy. A fresh one would lose the red set just before.
  block->OwnMaterial().mainTextureScale = {4, 2};
  EXPECT_EQ(design->color, (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(design->mainTextureScale, (Vec2{1, 1}));
  EXPECT_EQ(block->DrawMaterial()->color, kRed);
  EXPECT_EQ(block->SharedMaterial(), design);
  // Later edits of the shared material reach the renderer that still shares it, not the copy.
  design->mainTextureOffset = {0.5f, 0};
  // Comparing addresses shows that base draws with the design itself, not with an equal copy.
  EXPECT_EQ(base->DrawMaterial(), design.get());
  EXPECT_EQ(block->DrawMaterial()->mainTextureOffset, (Vec2{0, 0}));

  SceneObject* clone = engine.Instantiate(block->GetObject());
  Renderer* copy = clone->GetComponent<Renderer>();
  ASSERT_TRUE(copy->HasOwnMaterial());
  // The clone gets its own copy, equal in colour but at another address, so painting it blue
  // leaves the block red.
  EXPECT_NE(copy->DrawMaterial(), block->DrawMaterial());
  EXPECT_EQ(copy->DrawMaterial()->color, kRed);
  copy->OwnMaterial().color = kBlue;
  EXPECT_EQ(block->DrawMaterial()->color, kRed);
  EXPECT_EQ(design->color, (Color{0.2f, 0.4f, 0.6f, 1}));

  // A new shared material replaces the copy; the next own copy starts from it.
  auto other = std::make_shared<Material>();
  other->color = kGreen;
  block->SetSharedMaterial(other);
  EXPECT_FALSE(block->HasOwnMaterial());
  EXPECT_EQ(block->DrawMaterial(), other.get());
  EXPECT_EQ(block->OwnMaterial().color, kGreen);
  block->OwnMaterial().color = kRed;
  EXPECT_EQ(other->color, kGreen);

  // An empty material slot (a missing design) still gives an own material to edit.
  base->SetSharedMaterial(nullptr);
  EXPECT_EQ(base->DrawMaterial(), nullptr);
  // With nothing to copy from, the own material starts out white.
  EXPECT_EQ(base->OwnMaterial().color, (Color{1, 1, 1, 1}));
}

TEST(Texture, WrapsBothWaysAndPacksColours) {
  Texture t(4, 2);
  const std::uint64_t v0 = t.Version();
  t.SetPixel(-1, 0, kRed);  // column 3
  // Red sits in the lowest byte and alpha in the highest.
  EXPECT_EQ(t.Pixel(3, 0), 0xFF0000FFu);
  // Column 7 of 4 wraps to 3 and row 2 of 2 to 0; below, -5 + 8 gives column 3 again.
  EXPECT_EQ(t.Pixel(7, 2), 0xFF0000FFu);
  EXPECT_EQ(t.Pixel(-5, -2), 0xFF0000FFu);
  // INT_MIN divides by 4, giving column 0, and INT_MAX is odd, giving row 1. Negating INT_MIN
  // would overflow.
  EXPECT_EQ(t.Pixel(INT_MIN, INT_MAX), t.Pixel(0, 1));
  EXPECT_GT(t.Version(), v0);
  const std::uint64_t v1 = t.Version();
  // Out-of-range and NaN channels clamp; 0.5 rounds to 128.
  t.SetPixel(1, 1, Color{2, -1, std::numeric_limits<float>::quiet_NaN(), 0.5f});
  // From the highest byte down: alpha 0.5 * 255 = 127.5 rounds to 0x80, blue is 0 from NaN, green
  // 0 from -1, and red 255 from 2.
  EXPECT_EQ(t.Pixel(1, 1), 0x800000FFu);
  EXPECT_GT(t.Version(), v1);

  // Sizes below one become one, and a pixel never set reads as opaque white.
  const Texture empty(0, -3);
  EXPECT_EQ(empty.Width(), 1);
  EXPECT_EQ(empty.Height(), 1);
  EXPECT_EQ(empty.Pixel(5, 5), 0xFFFFFFFFu);
}

struct ScreenCase {
  const char* name;
  int w, h;
  float halfW, halfH;  // visible half extents for a 20 x 12 minimum
};

TEST_F(RenderFixture, OrthographicCameraKeepsMinimumVisibleAndConvertsBothWays) {
  Scene& s = Build([](Scene& sc) {
    SceneObject* o = sc.CreateObject("Cam");
    o->GetTransform().SetPosition({3, 5, -10});
    Camera* c = o->AddComponent<Camera>();
    c->minVisibleSize = {20, 12};
    c->viewCentreOffset = {0, 2};
  });
  Camera* cam = s.Find("Cam")->GetComponent<Camera>();
  // The tighter side keeps its minimum and the other grows. On the phone, half the width is 10 and
  // half the height 10 * 1280 / 720, about 17.8; on the desktop, half the height is 6 and half the
  // width about 14.2.
  const ScreenCase cases[] = {
      {"portrait phone", 720, 1280, 10.0f, 10.0f * 1280 / 720},
      {"wide desktop", 2560, 1080, 6.0f * 2560 / 1080, 6.0f},
      {"exact shape", 1000, 600, 10.0f, 6.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // VisibleRect takes no size and reads it from the input, so the input must match the size
    // passed to OrthographicSize.
    engine.GetInput().screenWidth = c.w;
    engine.GetInput().screenHeight = c.h;
    EXPECT_NEAR(cam->OrthographicSize(c.w, c.h), c.halfH, 1e-4f);
    float minX, minY, maxX, maxY;
    cam->VisibleRect(minX, minY, maxX, maxY);
    // The view's centre is (3, 7): the camera at (3, 5) plus the offset (0, 2).
    EXPECT_NEAR(minX, 3 - c.halfW, 1e-4f);
    EXPECT_NEAR(maxX, 3 + c.halfW, 1e-4f);
    EXPECT_NEAR(minY, 7 - c.halfH, 1e-4f);
    EXPECT_NEAR(maxY, 7 + c.halfH, 1e-4f);
    EXPECT_GE(maxX - minX, 20 - 1e-4f);
    EXPECT_GE(maxY - minY, 12 - 1e-4f);

    // Depth 0 lies in the camera's plane; the corners map to the visible rect.
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 0}), {minX, minY, -10});
    ExpectNear(cam->ScreenToWorldPoint({float(c.w), float(c.h), 10}), {maxX, maxY, 0});
    ExpectNear(cam->ScreenToWorldPoint({c.w / 2.0f, c.h / 2.0f, 4}), {3, 7, -6});
    const Vec3 screen{c.w * 0.3f, c.h * 0.8f, 10};
    ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(screen)), screen, 1e-2f);
    // The camera stands at z = -10, so a point at z = 0 has depth 10. Half a view to the right of
    // the centre is the screen's right edge.
    ExpectNear(cam->WorldToScreenPoint({3 + c.halfW, 7, 0}), {float(c.w), c.h / 2.0f, 10}, 1e-2f);
  }

  // A camera that rises moves the conversion with it.
  cam->GetTransform().Translate({0, 1.5f, 0});
  // The input still has the last case's 1000 x 600, so (500, 300) is the centre, now at 7 + 1.5.
  EXPECT_NEAR(cam->ScreenToWorldPoint({500, 300, 0}).y, 8.5f, 1e-4f);
  // A zero-sized screen falls back to the minimum height.
  EXPECT_FLOAT_EQ(cam->OrthographicSize(0, 0), 6);

  // In perspective every point at distance 0 is the camera itself.
  cam->orthographic = false;
  // The eye includes the view offset: 5 + 2 + 1.5 = 8.5.
  ExpectNear(cam->ScreenToWorldPoint({0, 0, 0}), {3, 8.5f, -10});
  ExpectNear(cam->ScreenToWorldPoint({900, 100, 0}), {3, 8.5f, -10});
  // The way back needs a depth above 0, since at 0 all screen points fall together.
  const Vec3 far{123, 456, 25};
  ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(far)), far, 1e-2f);
}

TEST_F(RenderFixture, MainCameraPrefersTheTaggedLiveCamera) {
  Scene& s = Build([](Scene& sc) {
    sc.CreateObject("Plain")->AddComponent<Camera>();
    sc.CreateObject("NoCamera")->tag = "MainCamera";
    SceneObject* tagged = sc.CreateObject("Tagged");
    tagged->tag = "MainCamera";
    tagged->AddComponent<Camera>();
  });
  // "NoCamera" has the tag and was made earlier, but an object without a camera is passed over.
  EXPECT_EQ(Camera::Main(s), s.Find("Tagged")->GetComponent<Camera>());
  engine.Destroy(s.Find("Tagged"));
  // No frame runs after Destroy, so a destroyed camera must drop out at once.
  EXPECT_EQ(Camera::Main(s), s.Find("Plain")->GetComponent<Camera>());
  engine.Destroy(s.Find("Plain"));
  EXPECT_EQ(Camera::Main(s), nullptr);
}

TEST_F(RenderFixture, LightShinesAlongItsWorldForward) {
  Scene& s = Build([](Scene& sc) {
    sc.CreateObject("Morning")->AddComponent<Light>();
    sc.CreateObject("Day")->AddComponent<Light>();
    SceneObject* turned = sc.CreateObject("Turned");
    turned->GetTransform().SetLocalEulerAngles({0, 90, 0});
    sc.CreateObject("Child", turned)->AddComponent<Light>();
  });
  Light* morning = s.Find("Morning")->GetComponent<Light>();
  Light* day = s.Find("Day")->GetComponent<Light>();
  morning->GetTransform().SetLocalEulerAngles({50, -30, 0});
  day->GetTransform().SetLocalEulerAngles({10, 20, 30});

  // 4 degrees about its own x axis: from 50 to 46 degrees of pitch, the -30 of yaw kept.
  morning->GetTransform().Rotate({-4, 0, 0});
  // Positive pitch points down, hence the minus before the sine; the yaw of -30 turns the light
  // towards -x, here to about -0.35.
  const float p = 46 * 3.14159265f / 180, y = -30 * 3.14159265f / 180;
  ExpectNear(morning->Direction(), {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)});

  // World Euler angles replace whatever the scene gave.
  day->GetTransform().SetEulerAngles({50, 0, 0});
  const float d = 50 * 3.14159265f / 180;
  // x must be 0: any of the earlier 20 degrees of yaw left over would show there.
  ExpectNear(day->Direction(), {0, -std::sin(d), std::cos(d)});

  // A parent's rotation counts: turned a quarter about y, forward becomes +x.
  ExpectNear(s.Find("Child")->GetComponent<Light>()->Direction(), {1, 0, 0});
}

}  // namespace
