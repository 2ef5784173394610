// The window's options as the flags give them, for every front end's main.
#pragma once

#include "app/Flags.h"
#include "engine/sdl/FrontEnd.h"

namespace app {

inline engine::sdl::WindowOptions WindowOptionsFor(const Options& o) {
  engine::sdl::WindowOptions window;
  window.width = o.width;
  window.height = o.height;
  window.fullscreen = o.fullscreen;
  window.mute = o.mute;
  window.forceHandheld = o.device == engine::DeviceType::Handheld;
  window.fontPath = o.fontPath;
  window.screenshotPath = o.screenshotPath;
  window.frames = o.frames;
  window.safeArea = o.safeArea;
  // Scripted and built-in play repeat exactly: fixed frame time, no stray mouse.
  if (!o.scriptPath.empty() || o.autoplay) {
    window.frameSeconds = o.frameMs / 1000.0;
    window.ignoreRealPointer = true;
  }
  return window;
}

}  // namespace app
