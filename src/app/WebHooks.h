// What the page reaches in the running game: the dump, scripted input, the
// and the safe-area insets it measures.
#pragma once

#include <optional>
#include <string>

#include "app/ScriptRunner.h"
#include "engine/platform/Input.h"

namespace engine {
class Engine;
}

namespace app {

class WebHooks {
 public:
  // Makes the hooks below reach this game (one per page).
  static void Install(WebHooks& hooks, engine::Engine& engine);

  // Before every frame, after the flags' own driver.
  void BeforeFrame(engine::Engine& engine);

  // "" when the script was accepted; it then runs from the next frame on.
  std::string StartScript(const std::string& text);
  void SetSafeArea(engine::Insets insets) { safeArea_ = insets; }
  // Main-thread time of whole frames (engine and drawing calls), for the figures.
  void CountStep(double ms) {
    ++steps_;
    stepMs_ += ms;
  }
  long Steps() const { return steps_; }
  double StepMs() const { return stepMs_; }
  // The running game, for hooks of other pages (the figures' tower builder).
  static engine::Engine* CurrentEngine();

 private:
  std::optional<ScriptRunner> script_;
  engine::Insets safeArea_{};
  long frames_ = 0;
  long steps_ = 0;
  double stepMs_ = 0;
};

}  // namespace app
