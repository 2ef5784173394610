/*
 * Opens and closes the round's pause menu, keeping the menu object's active flag and the engine's
 * paused state in step.
 */
#include "round/PauseController.h"

#include "engine/Engine.h"
#include "engine/platform/AudioCues.h"
#include "round/PlayHint.h"
#include "state/RoundState.h"

void PauseController::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(pauseButton_o);
  m.Remap(menu_o);
  m.Remap(hint);
}

void PauseController::OnFirstFrame() {
  // The handler captures a handle, so it can find the controller gone and return false, as it does
  // once the round is over.
  const engine::Handle<PauseController> self(this);
  GetEngine().SetPauseHandler([self](bool open) {
    PauseController* p = self.Get();
    if (!p || RoundOf(p->GetEngine()).RoundOver()) return false;
    if (open) {
      p->Open();
    } else {
      p->Resume();
    }
    return true;
  });
}

void PauseController::OnFrame() {
  RoundState& round = RoundOf(GetEngine());
  // Equal flags mean a mismatch: an active button with the round over, or a hidden one while it
  // runs.
  if (pauseButton_o && pauseButton_o->ActiveSelf() == round.RoundOver()) {
    pauseButton_o->SetActive(!round.RoundOver());
  }
}

bool PauseController::IsOpen() const { return menu_o && menu_o->ActiveSelf(); }

void PauseController::Open() {
  if (RoundOf(GetEngine()).RoundOver() || IsOpen()) return;
  if (menu_o) menu_o->SetActive(true);
  GetEngine().SetPaused(true);
  if (PlayHint* h = hint.Get()) h->StepAside();
}

void PauseController::Resume() {
  if (menu_o) menu_o->SetActive(false);
  GetEngine().SetPaused(false);
}

void PauseController::GiveUp() {
  // Clears the pause first, so the round does not end with the clock stopped.
  Resume();
  RoundOf(GetEngine()).GiveUp();
}
