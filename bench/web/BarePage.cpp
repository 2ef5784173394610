// The yardstick of the page: a bare WebGL2 page that clears its canvas (at the
// device's pixel density, like the game) and presents it every animation
// frame, nothing else. It marks its first drawn frame and counts the time of
// its frame callbacks the way the game's page does, so tests/web/bench.mjs
// measures both alike.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

double frameMs = 0;
double frames = 0;

EM_BOOL Frame(double /*time*/, void* /*user*/) {
  const double start = emscripten_get_now();
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int w = static_cast<int>(cssW * ratio + 0.5), h = static_cast<int>(cssH * ratio + 0.5);
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size("#canvas", &cw, &ch);
  if (cw != w || ch != h) emscripten_set_canvas_element_size("#canvas", w, h);
  glViewport(0, 0, w, h);
  glClearColor(0.11f, 0.12f, 0.28f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  frameMs += emscripten_get_now() - start;
  if (++frames == 2) EM_ASM(performance.mark('tower-first-frame'));
  return EM_TRUE;
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE double tower_steps() { return frames; }
EMSCRIPTEN_KEEPALIVE double tower_step_ms() { return frameMs; }
}

int main() {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.alpha = EM_FALSE;
  a.depth = EM_FALSE;
  a.stencil = EM_FALSE;
  a.antialias = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &a);
  if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS) return 1;
  emscripten_request_animation_frame_loop(Frame, nullptr);
  return 0;
}
