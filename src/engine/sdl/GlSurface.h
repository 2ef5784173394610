// The window and its GL context: GL 3.3 core, else GL ES 3, else GL 2.1.
#pragma once

#include <SDL.h>

#include <string>
#include <thread>
#include <utility>

#include "engine/sdl/FrontEnd.h"
#include "engine/sdl/GlApi.h"

namespace engine::sdl {

// A thread joined when it goes, on every way out (the page's library has no std::jthread).
class DriverThread {
 public:
  DriverThread() = default;
  explicit DriverThread(std::thread t) : thread_(std::move(t)) {}
  DriverThread(DriverThread&&) = default;
  DriverThread& operator=(DriverThread&&) = delete;
  DriverThread(const DriverThread&) = delete;
  ~DriverThread() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// Loads and starts the system's GL driver on a thread of its own, through
// EGL without a window system, while SDL's video starts; the window's
// context then finds the driver loaded and linked. Join the thread before
// the window opens, so that the driver is never started twice at once.
// Where there is no such display the thread ends at once; where no thread
// can be had, none is started.
DriverThread LoadGlDriverAhead();

// One kind of context to try.
struct ContextKind {
  GlFlavour flavour;
  const char* name;
  int major, minor, profile;
};

// The window and its GL context, created together: some drivers tie a
// window to the kind of context it was made for, so each try gets a new one.
struct Surface {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlApi gl;

  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface() { Destroy(); }

  void Destroy();

  // GL 3.3 core, then GL ES 3, then GL 2.1; TOWER_GL=gl33|es3|gl21 picks one.
  // A plain context first: a software renderer pays for multisampling several
  // times over (and its first multisampled context alone costs ~200 ms), so
  // only a real GPU is asked again for one with multisampling.
  bool Create(const WindowOptions& o, std::string& error);

 private:
  bool TryCreate(const ContextKind& k, const WindowOptions& o, int samples, std::string& error);
};

}  // namespace engine::sdl
