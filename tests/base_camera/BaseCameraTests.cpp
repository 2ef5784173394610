/*
 * Plays short stretches of a real round to check how the base slides and turns, how the background
 * follows the camera, how the camera rises, and how much of the world it shows at various window
 * sizes. The tests write round state such as the tower height and speed straight through RoundOf,
 * run frames, then read back transforms and components. Objects are looked up after the round or
 * scene is loaded, because the pointers belong to that scene.
 */
#include <cmath>
#include <vector>

#include "engine/animation/Animation.h"
#include "round/GameRoundFixture.h"
#include "state/RoundState.h"

using engine::SceneObject;

namespace {

// Counts the live Animation components on the camera. A destroyed component can still sit in the
// list for a while, so it is skipped rather than counted as a running rise.
int RisePlayers(const SceneObject& camera) {
  int n = 0;
  for (const auto& c : camera.Components()) {
    if (!c->IsDestroyed() && dynamic_cast<const engine::Animation*>(c.get())) ++n;
  }
  return n;
}

}  // namespace

TEST_F(GameRoundFixture, BaseTurnsAtItsEndsWithTheSpeedOfTheStackHeight) {
  struct Case {
    float stack, x, speed, dt;
    float speedAfter;
  };
  // The rows share one round, but each overwrites height, speed and x first, so none depends on
  // the result before it. A turn flips the sign and takes the size from the height: above 10 it is
  // 2.25, above 20 2.5, above 35 2.75 and above 70 3.2.
  const Case cases[] = {
      {2.5f, 3.95f, 2, kDt, -2},  // round start, beyond the right end
      {10, -3.95f, -2, kDt, 2},   // 10 is not above 10
      {10.5f, -3.95f, -2, kDt, 2.25f},
      {20.5f, 3.95f, 2.25f, kDt, -2.5f},
      {35.5f, -3.95f, -2.5f, kDt, 2.75f},
      {70, 3.95f, 3, kDt, -3},
      {70.5f, -3.95f, -3, kDt, 3.2f},
      {200, 3.89f, 3.2f, kDt, -3.2f},  // reaches the end within the frame; 3.2 is the top
      {50.5f, 0, -2, kDt, -2},         // between the ends a new tier waits for the next turn
      {2.5f, 0, 2.75f, 0.1f, 2.75f},   // moves 0.275 in a frame of 0.1 s
  };
  StartRound(false);
  SceneObject& base = Object("Base");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stack " << c.stack << " x " << c.x << " speed " << c.speed);
    RoundOf(*engine_).gameMain.Blockhight = c.stack;
    RoundOf(*engine_).baseController.speed = c.speed;
    base.GetTransform().SetPosition({c.x, base.GetTransform().Position().y, 0});
    engine_->Frame(c.dt);
    EXPECT_FLOAT_EQ(RoundOf(*engine_).baseController.speed, c.speedAfter);
    // The frame still moves by the speed it began with; a turn only changes the next frame. In the
    // last row that is 0 + 2.75 * 0.1 = 0.275.
    EXPECT_NEAR(base.GetTransform().Position().x, c.x + c.speed * c.dt, 1e-6f);
  }
}

TEST_F(GameRoundFixture, BaseAndTowerStopWhenTheRoundEnds) {
  StartRound(false);
  SceneObject& base = Object("Base");
  SceneObject& start = Object("StartBlock");
  Frames(3);
  // The base has to be moving first, or standing still after the end would prove nothing.
  EXPECT_NE(base.GetTransform().Position().x, 0.0f);
  EXPECT_FLOAT_EQ(start.GetTransform().Position().x, base.GetTransform().Position().x) << "the tower rides along";
  RoundOf(*engine_).GameOver(0);
  // Read before another frame runs, so even a single extra step after the end would break the
  // exact comparison.
  const float x = base.GetTransform().Position().x;
  Frames(10);
  EXPECT_EQ(base.GetTransform().Position().x, x);
}

TEST_F(GameRoundFixture, BackgroundScrollsWithTheCameraHeight) {
  StartRound();
  SceneObject& camera = Object("MainCamera");
  auto* bg = Game().background_rend.Get();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->OwnMaterial().mainTextureOffset, engine::Vec2(0, 0)) << "camera starts at 5.25";
  struct Case {
    float cameraY, offsetY;
  };
  // The offset is a tenth of the distance below the starting height: (5.25 - 10.25) / 10 = -0.5.
  // These values are exact in binary, which allows the comparison without a tolerance.
  for (const Case c : {Case{10.25f, -0.5f}, Case{0.25f, 0.5f}, Case{5.25f, 0}}) {
    camera.GetTransform().SetPosition({0, c.cameraY, -10});
    Frames(1);
    EXPECT_EQ(bg->OwnMaterial().mainTextureOffset, engine::Vec2(0, c.offsetY)) << c.cameraY;
  }
  // The last case left the offset at 0, so -0.5 can only come from a frame run after the round
  // ended.
  RoundOf(*engine_).GameOver(1);
  camera.GetTransform().SetPosition({0, 10.25f, -10});
  Frames(1);
  EXPECT_EQ(bg->OwnMaterial().mainTextureOffset, engine::Vec2(0, -0.5f)) << "also after the round";
}

TEST_F(GameRoundFixture, OneRiseLiftsTheCameraByOneBlock) {
  StartRound();
  SceneObject& camera = Object("MainCamera");
  const float y0 = camera.GetTransform().LocalPosition().y;
  camera.GetComponent<CameraAnimtionHelper>()->MoveUp();
  float last = y0;
  for (int i = 0; i < 26; ++i) {
    Frames(1);
    const engine::Vec3 p = camera.GetTransform().LocalPosition();
    EXPECT_EQ(p.z, -10.0f);
    EXPECT_GE(p.y, last);
    last = p.y;
  }
  EXPECT_FLOAT_EQ(last, y0 + 0.5f) << "up within half a second";
  // The component must still be there now and gone 0.04 s later, which brackets the moment of its
  // removal.
  EXPECT_EQ(RisePlayers(camera), 1);
  Seconds(0.04);
  EXPECT_EQ(RisePlayers(camera), 0) << "removed 550 ms after the call";
  EXPECT_FLOAT_EQ(camera.GetTransform().LocalPosition().y, y0 + 0.5f);
}

TEST_F(GameRoundFixture, OverlappingRisesAddUpWithoutJumps) {
  // Seconds between successive calls, so n gaps make n + 1 rises. A gap of 0.0 runs no frame and
  // starts two rises at once; 0.52 starts one when the last has finished climbing but is not yet
  // removed.
  const std::vector<std::vector<double>> gapsBetweenRises = {{0.1}, {0.2, 0.1}, {0.52}, {0.0, 0.0, 0.3}};
  for (const auto& gaps : gapsBetweenRises) {
    SCOPED_TRACE(testing::Message() << gaps.size() + 1 << " rises");
    StartRound();
    SceneObject& camera = Object("MainCamera");
    auto* helper = camera.GetComponent<CameraAnimtionHelper>();
    const float y0 = camera.GetTransform().LocalPosition().y;
    float last = y0;
    auto watch = [&](double seconds) {
      // Adding 0.5 rounds to the nearest frame count; plain truncation could lose a frame when the
      // quotient falls just below a whole number.
      for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) {
        Frames(1);
        const float y = camera.GetTransform().LocalPosition().y;
        EXPECT_GE(y, last - 1e-6f);
        EXPECT_LT(y - last, 0.2f) << "no jump";
        last = y;
      }
    };
    helper->MoveUp();
    for (double gap : gaps) {
      watch(gap);
      helper->MoveUp();
    }
    watch(1.0);
    // Each rise adds its full half unit however they overlap: four rises end 2.0 higher.
    EXPECT_FLOAT_EQ(camera.GetTransform().LocalPosition().y, y0 + 0.5f * static_cast<float>(gaps.size() + 1));
    EXPECT_EQ(RisePlayers(camera), 0);
  }
}

// Portrait phones: the base's whole travel (its centre from -3.9 to 3.9, 8
// wide) and the meter sign (ending at x 8.76) fill the width with a small
// margin, centred on the tower's axis, the base on screen (the round's tests
// hold where the landing zone sits).
// Landscape windows keep the view they always had.
TEST_F(GameRoundFixture, PortraitFramesTheBasesTravelAcrossTheWidth) {
  struct Case {
    int w, h;
    bool portrait;
  };
  const Case cases[] = {{1080, 2340, true}, {720, 1280, true},  {768, 1024, true},
                        {1280, 720, false}, {2560, 800, false}, {480, 320, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    engine_->GetInput().screenWidth = c.w;
    engine_->GetInput().screenHeight = c.h;
    engine_->LoadScene("Game");  // the scene's own camera, not the fixture's pointer-friendly one
    engine_->Frame(kDt);
    const engine::Camera* camera = Object("MainCamera").GetComponent<engine::Camera>();
    float minX, minY, maxX, maxY;
    camera->VisibleRect(minX, minY, maxX, maxY);
    EXPECT_NEAR((maxY - minY) / (maxX - minX), static_cast<float>(c.h) / static_cast<float>(c.w), 1e-4f);
    const engine::Transform& base = Object("Base").GetTransform();
    const float baseBottom = base.Position().y - base.WorldScale().y * 0.5f;
    if (c.portrait) {
      EXPECT_NEAR(minX + maxX, 0, 1e-4f) << "centred on the tower";
      EXPECT_LE(minX, -7.9f);
      EXPECT_GE(maxX, 8.76f);
      // Centred and reaching 8.76 on the right, the view is at least 17.52 wide; this caps it at
      // 18.17, leaving little room for a margin.
      EXPECT_LT(maxX - minX, 15.8f * 1.15f) << "the travel fills the width";
      EXPECT_GT(baseBottom, minY);
    } else {
      // At least the landscape view's 22 x 17, offset to show the meter sign.
      EXPECT_NEAR(minX, 2.2f - std::max(11.0f, 8.5f * c.w / c.h), 1e-3f);
      EXPECT_NEAR(minY, 6.75f - std::max(8.5f, 11.0f * c.h / c.w), 1e-3f);
    }
  }
}
