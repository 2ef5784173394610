/*
 * Publishes the round's, HUD's, camera's and lobby's class-wide fields under dotted "Class.field"
 * names, each paired with a callback that returns the field as JSON text. The callbacks capture
 * nothing and read the static when they run, so a dump shows the value of that moment and not the
 * one at registration. Numbers and strings go through the engine's JSON helpers, while booleans,
 * lists and object handles use the small formatters below.
 */
#include "round/RoundState.h"

#include <string>
#include <type_traits>
#include <vector>

#include "base_camera/BaseController.h"
#include "block/GetPointsByHightTextAnimationHelper.h"
#include "engine/core/StateRegistry.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "lobby/LobbyUiController.h"
#include "round/GameMain.h"

namespace {

using engine::JsonNumber;
using engine::JsonString;
using engine::StateRegistry;

std::string JsonBool(bool b) { return b ? "true" : "false"; }

// Joins the items with a comma before each one but the first, so three items get two commas and an
// empty vector gives "[]".
template <class T>
std::string JsonList(const std::vector<T>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    // Chosen at compile time for the element type: with strings the cast to double is never
    // compiled, which it could not be. Numbers pass through double, so integers beyond 2^53 would
    // lose their last digits.
    if constexpr (std::is_same_v<T, std::string>)
      out += JsonString(items[i]);
    else
      out += JsonNumber(static_cast<double>(items[i]));
  }
  return out + "]";
}

// Writes an object as its name alone. A handle that resolves to nothing gives the bare word null,
// so the dump stays valid JSON when no block is set.
std::string JsonObjectName(const engine::Handle<engine::SceneObject>& h) {
  const engine::SceneObject* o = h.Get();
  return o ? JsonString(o->name) : "null";
}

}  // namespace

void RegisterRoundState() {
  StateRegistry::Register("GameMain.deadMessages", [] {
    // Builds the same comma-separated array as JsonList, but asks only for size() and indexing,
    // whereas JsonList accepts nothing but a std::vector.
    std::string out = "[";
    for (std::size_t i = 0; i < GameMain::deadMessages.size(); ++i) {
      if (i) out += ",";
      out += JsonString(GameMain::deadMessages[i]);
    }
    return out + "]";
  });
  StateRegistry::Register("GameMain.oldcube_o", [] { return JsonObjectName(GameMain::oldcube_o); });
  StateRegistry::Register("GameMain.lastCost", [] { return JsonNumber(GameMain::lastCost); });
  StateRegistry::Register("GameMain.mainCube_o_s", [] { return JsonObjectName(GameMain::mainCube_o_s); });
  StateRegistry::Register("GameMain.hight", [] { return JsonNumber(GameMain::hight); });
  StateRegistry::Register("GameMain.canCreateNewCube", [] { return JsonBool(GameMain::canCreateNewCube); });
  StateRegistry::Register("GameMain.Blockhight", [] { return JsonNumber(GameMain::Blockhight); });
  StateRegistry::Register("GameMain.materialTillingMultiplikatorX",
                          [] { return JsonNumber(GameMain::materialTillingMultiplikatorX); });
  StateRegistry::Register("GameMain.materialTillingy", [] { return JsonNumber(GameMain::materialTillingy); });

  StateRegistry::Register("UiController.HPoints", [] { return JsonNumber(UiController::HPoints); });
  StateRegistry::Register("UiController.deadMessage", [] { return JsonString(UiController::deadMessage); });
  StateRegistry::Register("UiController.Money", [] { return JsonNumber(UiController::Money); });
  StateRegistry::Register("UiController.pointMultiplikator",
                          [] { return JsonNumber(UiController::pointMultiplikator); });
  StateRegistry::Register("UiController.perfektCounter", [] { return JsonNumber(UiController::perfektCounter); });

  StateRegistry::Register("BaseController.speed", [] { return JsonNumber(BaseController::speed); });

  StateRegistry::Register("GoldTexController.x5Sore", [] { return JsonNumber(GoldTexController::x5Sore); });
  StateRegistry::Register("GetPointsByHightTextAnimationHelper.newValue",
                          [] { return JsonNumber(GetPointsByHightTextAnimationHelper::newValue); });

  StateRegistry::Register("LobbyUiController.effectNames", [] { return JsonList(LobbyUiController::effectNames); });
  StateRegistry::Register("LobbyUiController.effectCost", [] { return JsonList(LobbyUiController::effectCost); });
  StateRegistry::Register("LobbyUiController.materialTillingx",
                          [] { return JsonList(LobbyUiController::materialTillingx); });
  StateRegistry::Register("LobbyUiController.materialTillingy",
                          [] { return JsonList(LobbyUiController::materialTillingy); });
}
