/*
 * Turns SDL keyboard and controller events into calls on controls_ and owns the open controller
 * handles. Handle is the entry point: it translates codes through KeyOf and ButtonOf, and an event
 * of a handled type returns true even when its code has no mapping. Controllers are opened only
 * between a successful StartPads and ClosePads, because padsUp_ gates the device-added case. Each
 * entry in pads_ stands for one reference that has to be closed once.
 */
#include "engine/sdl/KeyInput.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine::sdl {

// These are keycodes, not scancodes, so A and D follow the keyboard layout rather than a fixed
// position. Both Enter keys become Key::Return, and controls_ cannot tell them apart.
std::optional<engine::Key> KeyOf(SDL_Keycode key) {
  using engine::Key;
  switch (key) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_a:
      return Key::A;
    case SDLK_d:
      return Key::D;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_AC_BACK:
      return Key::Back;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    default:
      return std::nullopt;
  }
}

std::optional<engine::PadButton> ButtonOf(int button) {
  using engine::PadButton;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpRight;
    default:
      return std::nullopt;
  }
}

bool KeyInput::StartPads() {
  // SDL counts subsystem starts, and ClosePads quits just once, so a repeated call must not start
  // it again.
  if (padsUp_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Info(std::string("no gamepads: ") + SDL_GetError());
    return false;
  }
  padsUp_ = true;
  return true;
}

void KeyInput::ClosePads() {
  // The handles are closed while their subsystem is still running. With the list emptied and
  // padsUp_ cleared, the destructor's call after an explicit one does nothing.
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  if (padsUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  padsUp_ = false;
}

bool KeyInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return true;  // held directions repeat by themselves
      const auto key = KeyOf(e.key.keysym.sym);
      if (key) controls_.OnKey(*key, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      if (!padsUp_) return true;
      // For an added device, which is a device index; for a removed one it is an instance ID. That
      // is why removal searches by instance ID below.
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (!pad) {
        Log::Info(std::string("a gamepad cannot be opened: ") + SDL_GetError());
        return true;
      }
      // The pads plugged in before the start arrive once more as events.
      if (std::find(pads_.begin(), pads_.end(), pad) == pads_.end()) {
        pads_.push_back(pad);
        Log::Info(std::string("gamepad: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
      } else {
        SDL_GameControllerClose(pad);  // opening again took another reference
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto gone = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* p) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == e.cdevice.which;
      });
      if (gone != pads_.end()) {
        SDL_GameControllerClose(*gone);
        pads_.erase(gone);
        // Whatever it held is let go, not left pressed.
        controls_.Cancel();
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto button = ButtonOf(e.cbutton.button);
      if (button) controls_.OnButton(*button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // The raw range is -32768 to 32767, so v runs from about -1.00003 to 1. No dead zone is
      // applied here, and Y keeps SDL's sign, positive downward.
      const float v = static_cast<float>(e.caxis.value) / 32767.0f;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) controls_.OnAxis(engine::PadAxis::LeftX, v);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) controls_.OnAxis(engine::PadAxis::LeftY, v);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace engine::sdl
