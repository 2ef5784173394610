#include "base_camera/BaseController.h"

#include "engine/Engine.h"
#include "hud/UiController.h"
#include "round/GameMain.h"

float BaseController::SpeedForHeight(float stackHeight) {
  // Each tier that holds overrides the one before.
  float s = 2;
  if (stackHeight > 10) s = 2.25f;
  if (stackHeight > 20) s = 2.5f;
  if (stackHeight > 35) s = 2.75f;
  if (stackHeight > 50) s = 3;
  if (stackHeight > 70) s = 3.2f;
  return s;
}

void BaseController::OnFrame() {
  if (UiController::RoundOver()) return;
  engine::SceneObject* self = self_o.Get();
  if (!self) return;
  engine::Transform& t = self->GetTransform();

  t.Translate({speed * GetEngine().GetTime().deltaTime, 0, 0});
  if (t.Position().x <= leftTurn) speed = SpeedForHeight(GameMain::Blockhight);
  if (t.Position().x >= rightTurn) speed = -SpeedForHeight(GameMain::Blockhight);
}
