/*
 * Slides the base by the round's signed speed while the round runs, and turns it round at either
 * end with a speed chosen from the tower's height.
 */
#include "base_camera/BaseController.h"

#include "engine/Engine.h"
#include "state/RoundState.h"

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
  RoundState& round = RoundOf(GetEngine());
  if (round.RoundOver()) return;
  engine::SceneObject* self = self_o.Get();
  if (!self) return;
  engine::Transform& t = self->GetTransform();

  t.Translate({round.baseController.speed * GetEngine().GetTime().deltaTime, 0, 0});
  // The sign is set outright, not flipped, so a base still past the edge on the next frame keeps
  // heading back.
  if (t.Position().x <= leftTurn) round.baseController.speed = SpeedForHeight(round.gameMain.Blockhight);
  if (t.Position().x >= rightTurn) round.baseController.speed = -SpeedForHeight(round.gameMain.Blockhight);
}
