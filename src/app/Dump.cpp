#include "app/Dump.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/Engine.h"
#include "engine/core/StateRegistry.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace app {
namespace {

std::string Triple(engine::Vec3 v) {
  std::string out = "[";  // built by appending: g++ 12 -O3 warns falsely on "literal" + string
  out += engine::JsonNumber(v.x) + "," + engine::JsonNumber(v.y) + "," + engine::JsonNumber(v.z) + "]";
  return out;
}

// Only the object's own text component: a button's label is a child with its own entry.
std::string TextOf(const engine::SceneObject& o) {
  if (const auto* label = o.GetComponent<engine::TextLabel>()) return engine::JsonString(label->text);
  if (const auto* text = o.GetComponent<engine::Text3D>()) return engine::JsonString(text->text);
  return "null";
}

// Canvas objects: where they are on the screen, and whether the player sees them.
std::string CanvasFields(const engine::SceneObject& o) {
  const auto* rect = o.GetComponent<engine::RectTransform>();
  if (!rect || !rect->GetCanvas()) return {};
  const engine::Input& in = rect->GetEngine().GetInput();
  engine::ScreenBox box;
  if (!engine::ScreenRectOf(o, in.screenWidth, in.screenHeight, box)) return {};
  std::string out = ",\"rect\":[";
  out += engine::JsonNumber(box.x) + "," + engine::JsonNumber(box.y) + "," + engine::JsonNumber(box.w) + "," +
         engine::JsonNumber(box.h) + "],\"drawn\":" + (engine::IsDrawn(o) ? "true" : "false");
  return out;
}

// One entry per live object of the scene, each on its own line.
void AppendObjects(const engine::Scene& scene, std::string& out) {
  bool first = true;
  for (const auto& obj : scene.Objects()) {
    if (obj->IsDestroyed()) continue;
    const engine::Transform& t = obj->GetTransform();
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"path\":" + engine::JsonString(obj->Path()) + ",\"name\":" + engine::JsonString(obj->name) +
           ",\"tag\":" + engine::JsonString(obj->tag) + ",\"active\":" + (obj->ActiveSelf() ? "true" : "false") +
           ",\"pos\":" + Triple(t.Position()) + ",\"scale\":" + Triple(t.WorldScale()) + ",\"text\":" + TextOf(*obj) +
           CanvasFields(*obj) + "}";
  }
}

}  // namespace

std::string DumpJson(const engine::Engine& engine) {
  const engine::Scene& scene = engine.CurrentScene();
  const engine::Time& time = engine.GetTime();
  std::string out = "{\"frame\":" + std::to_string(time.frameCount) +
                    ",\"time_ms\":" + engine::JsonNumber(static_cast<double>(time.nowUs) / 1000.0) +
                    ",\"scene\":" + engine::JsonString(scene.Name()) + ",\n\"objects\":[";
  AppendObjects(scene, out);
  // The screen furniture drawn over the scene (pause button and menu, hints).
  out += "],\n\"overlay\":[";
  AppendObjects(engine.Overlay(), out);
  out += "],\n\"state\":{";
  bool first = true;
  for (const auto& [name, reader] : engine::StateRegistry::All()) {
    out += first ? "\n" : ",\n";
    first = false;
    std::string value = reader ? reader(engine) : std::string();
    out += engine::JsonString(name) + ":" + (value.empty() ? "null" : value);
  }
  out += "}}\n";
  return out;
}

bool InsideDataFolder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Links anywhere along either path are followed, so no other name leads in.
  const fs::path folder = fs::weakly_canonical(engine::DataDirectory::Path(), ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  auto f = folder.begin();
  auto t = target.begin();
  for (; f != folder.end(); ++f, ++t) {
    if (f->empty()) continue;  // a trailing separator
    if (t == target.end() || *f != *t) return false;
  }
  return true;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
  // The save and the preferences are written only by their own crash-safe writer.
  if (InsideDataFolder(path)) {
    error = "will not write " + path + ": it is inside the game's data folder " + engine::DataDirectory::Path() +
            "; choose a path outside it";
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (f) f << text;
  if (f) f.close();
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool WriteDump(const engine::Engine& engine, const std::string& path, std::string& error) {
  return WriteTextFile(path, DumpJson(engine), error);
}

}  // namespace app
