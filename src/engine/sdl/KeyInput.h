// SDL's keyboard and game-controller events to the engine's KeyControls,
// with gamepads opened as they are plugged in and closed as they go.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "engine/platform/KeyControls.h"

namespace engine::sdl {

// The game's key for an SDL key, if it uses that key.
std::optional<engine::Key> KeyOf(SDL_Keycode key);
// The game's button for a game-controller button, if it uses that button.
std::optional<engine::PadButton> ButtonOf(int button);

class KeyInput {
 public:
  KeyInput() = default;
  KeyInput(const KeyInput&) = delete;
  KeyInput& operator=(const KeyInput&) = delete;
  ~KeyInput() { ClosePads(); }

  // Starts SDL's game-controller subsystem; false, with a line in the log,
  // where there is none (a build without it) or it cannot start. The pads
  // already plugged in arrive as events afterwards.
  bool StartPads();
  // Closes every pad; call before SDL goes.
  void ClosePads();
  // Keys, pad buttons, sticks and pads coming and going; false for any other event.
  bool Handle(const SDL_Event& e);
  std::size_t PadCount() const { return pads_.size(); }

  engine::KeyControls& Controls() { return controls_; }

 private:
  engine::KeyControls controls_;
  std::vector<SDL_GameController*> pads_;
  bool padsUp_ = false;
};

}  // namespace engine::sdl
