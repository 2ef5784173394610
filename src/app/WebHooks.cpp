#include "app/WebHooks.h"

#include <emscripten.h>

#include "app/Dump.h"
#include "engine/Engine.h"

namespace app {
namespace {

WebHooks* current = nullptr;
engine::Engine* currentEngine = nullptr;

void ReportScriptEnd(const std::string& error) {
  EM_ASM({ if (Module.towerScriptEnded) Module.towerScriptEnded(UTF8ToString($0)); }, error.c_str());
}

}  // namespace

void WebHooks::Install(WebHooks& hooks, engine::Engine& engine) {
  current = &hooks;
  currentEngine = &engine;
}

engine::Engine* WebHooks::CurrentEngine() { return currentEngine; }

std::string WebHooks::StartScript(const std::string& text) {
  if (script_) return "a script is still running";
  std::string error;
  script_ = ScriptRunner::Parse(text, error);
  return script_ ? "" : error;
}

void WebHooks::BeforeFrame(engine::Engine& engine) {
  engine.GetInput().safeArea = safeArea_;
  if (script_) {
    const bool goesOn = script_->BeforeFrame(engine);
    if (script_->Failed() || (!goesOn && script_->Finished())) {
      const std::string error = script_->Error();
      script_.reset();
      ReportScriptEnd(error);
    }
  }
  // The page measures start-up to this mark: the first frame has been drawn.
  if (++frames_ == 2) EM_ASM(performance.mark('tower-first-frame'));
}

}  // namespace app

// The page's window.tower calls these (web/tower-page.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tower_dump() {
  static std::string json;
  json = app::current ? app::DumpJson(*app::currentEngine) : std::string("null");
  return json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tower_script(const char* text) {
  static std::string error;
  error = app::current ? app::current->StartScript(text ? text : "") : std::string("the game has not started");
  return error.c_str();
}

EMSCRIPTEN_KEEPALIVE double tower_steps() { return app::current ? static_cast<double>(app::current->Steps()) : 0; }
EMSCRIPTEN_KEEPALIVE double tower_step_ms() { return app::current ? app::current->StepMs() : 0; }

EMSCRIPTEN_KEEPALIVE void tower_set_safe_area(float left, float top, float right, float bottom) {
  if (app::current) app::current->SetSafeArea({left, top, right, bottom});
}

}  // extern "C"
