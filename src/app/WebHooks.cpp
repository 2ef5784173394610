#include "app/WebHooks.h"

#include <emscripten.h>

#include <cstdlib>

#include "app/Dump.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Notice.h"
#include "engine/platform/SafeFile.h"
#include "engine/platform/Storage.h"
#include "engine/text/Language.h"
#include "persistence/MenueMain.h"

namespace app {
namespace {

WebHooks* current = nullptr;
engine::Engine* currentEngine = nullptr;

void ReportScriptEnd(const std::string& error) {
  EM_ASM(
      {
        if (Module.towerScriptEnded) Module.towerScriptEnded(UTF8ToString($0));
      },
      error.c_str());
}

}  // namespace
}  // namespace app

// The page's script text, copied onto the heap: handed over as a call
// argument it would be copied onto the stack, which a long text overflows.
// Null when it is longer than a script may be.
// JavaScript, left as written:
// clang-format off
EM_JS(char*, TowerTakePageScript, (), {
  var text = Module.towerPendingScript;
  Module.towerPendingScript = null;
  if (typeof text !== 'string') return 0;
  var bytes = lengthBytesUTF8(text);
  if (bytes > 1048576) return 0;
  var ptr = _malloc(bytes + 1);
  if (!ptr) return 0;
  stringToUTF8(text, ptr, bytes + 1);
  return ptr;
});
// clang-format on

namespace app {
namespace {

constexpr const char* kPlayingElsewhereNotice = engine::TrLater("The game is playing in another tab");
// In the page's memory, never in the stored data folder.
constexpr const char* kReplayFile = "/tmp/tower-last-replay.rpl";

}  // namespace
}  // namespace app

// window.tower.lastReplay(): the replay file's bytes (a Uint8Array), or null
// with the reason on the console. Set here rather than in the page's script,
// since only a page with this program has it.
// JavaScript, left as written:
// clang-format off
EM_JS(void, TowerOfferLastReplay, (), {
  if (!window.tower) return;
  window.tower.lastReplay = function() {
    var error = UTF8ToString(_tower_last_replay());
    if (error) {
      console.warn('tower: no replay: ' + error);
      return null;
    }
    var bytes = FS.readFile('/tmp/tower-last-replay.rpl');
    FS.unlink('/tmp/tower-last-replay.rpl');
    return bytes;
  };
});
// clang-format on

namespace app {

void WebHooks::Install(WebHooks& hooks, engine::Engine& engine) {
  current = &hooks;
  currentEngine = &engine;
  TowerOfferLastReplay();
}

void WebHooks::StartRecording(std::uint64_t seed, const std::string& scene) {
  recorder_ = std::make_unique<ReplayRecorder>(seed, scene);
}

void WebHooks::AtFrame(const engine::Engine& engine, float dt) {
  if (recorder_) recorder_->Capture(engine, dt);
}

bool WebHooks::WriteReplay(const std::string& path, std::string& error) const {
  if (!recorder_) {
    error = "the game has not started";
    return false;
  }
  return recorder_->Write(path, error);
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
  // A round played: from now on the player has something to lose.
  if (engine.CurrentScene().Name() == "Game" && !engine.PendingSceneLoad().empty()) engine::AskToKeepStorage();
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

// Takes the text the page left in Module.towerPendingScript.
EMSCRIPTEN_KEEPALIVE const char* tower_script() {
  static std::string error;
  char* text = TowerTakePageScript();
  if (!app::current) {
    error = "the game has not started";
  } else if (!text) {
    error = "script: the script holds more than the " + std::to_string(app::ScriptRunner::kMaxScriptBytes) +
            " bytes a script may have";
  } else {
    error = app::current->StartScript(text);
  }
  std::free(text);
  return error.c_str();
}

// Another tab takes the game over: the record is saved one last time, and
// from then on this page writes nothing (the page waits for the storage to
// go idle before it lets go of the data).
EMSCRIPTEN_KEEPALIVE void tower_yield() {
  if (MenueMain::gameData && !engine::DataWrites::Blocked()) MenueMain::SaveData();
  // The reason is shown through Tr in a refused import.
  engine::DataWrites::Block(engine::TrLater("the game is playing in another tab"));
  engine::Notice::Set(engine::Tr(app::kPlayingElsewhereNotice));
  engine::Log::Info("another tab took the game over; this one writes nothing more");
}

// Writes the replay of the run so far for window.tower.lastReplay(); "" or why not.
EMSCRIPTEN_KEEPALIVE const char* tower_last_replay() {
  static std::string error;
  error.clear();
  if (!app::current)
    error = "the game has not started";
  else if (!app::current->WriteReplay(app::kReplayFile, error) && error.empty())
    error = "it could not be written";
  return error.c_str();
}

EMSCRIPTEN_KEEPALIVE double tower_steps() { return app::current ? static_cast<double>(app::current->Steps()) : 0; }
EMSCRIPTEN_KEEPALIVE double tower_step_ms() { return app::current ? app::current->StepMs() : 0; }

EMSCRIPTEN_KEEPALIVE void tower_set_safe_area(float left, float top, float right, float bottom) {
  if (app::current) app::current->SetSafeArea({left, top, right, bottom});
}

}  // extern "C"
