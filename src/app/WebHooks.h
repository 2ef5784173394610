// What the page reaches in the running game: the dump, scripted input, the
// replay of the run so far and the safe-area insets it measures.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Replay.h"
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

  // The page keeps its whole run from the game's start (once the data folder
  // is set up) as a replay: window.tower.lastReplay() hands it out, its last
  // round in it, to be played again anywhere.
  void StartRecording(std::uint64_t seed, const std::string& scene);
  // Right before the engine's frame, with its time step.
  void AtFrame(const engine::Engine& engine, float dt);
  // The replay file of the run so far; false (with a message) without one.
  bool WriteReplay(const std::string& path, std::string& error) const;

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
  std::unique_ptr<ReplayRecorder> recorder_;
  engine::Insets safeArea_{};
  long frames_ = 0;
  long steps_ = 0;
  double stepMs_ = 0;
};

}  // namespace app
