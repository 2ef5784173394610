/*
 * Publishes round and lobby values to the state dump as JSON text. RegisterRoundState pairs each
 * key with a small function that builds the text when it is called, so a dump shows the values of
 * that moment. The functions capture nothing: round fields are reached through the engine passed
 * in, while the dead messages and lobby tables are static and ignore it. The helpers above turn
 * flags, lists and scene objects into JSON.
 */
#include "round/DumpKeys.h"

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/StateRegistry.h"
#include "lobby/Catalogue.h"
#include "round/GameMain.h"
#include "state/RoundState.h"

namespace {

using engine::JsonNumber;
using engine::JsonString;
using engine::StateRegistry;

// Gives the bare JSON words, without quotes, so a reader gets a boolean and not a string.
std::string JsonBool(bool b) { return b ? "true" : "false"; }

// Writes a vector as a JSON array, quoting strings and passing other element types on as numbers.
// An empty vector gives "[]".
template <class T>
std::string JsonList(const std::vector<T>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    // The choice has to be made at compile time, because the number branch would not compile for a
    // string element.
    if constexpr (std::is_same_v<T, std::string>)
      out += JsonString(items[i]);
    else
      out += JsonNumber(static_cast<double>(items[i]));
  }
  return out + "]";
}

// Names the object a handle points to. A handle that finds no object gives the bare word null,
// which stays distinct from an object that is itself called "null", since that name comes out in
// quotes.
std::string JsonObjectName(const engine::Handle<engine::SceneObject>& h) {
  const engine::SceneObject* o = h.Get();
  return o ? JsonString(o->name) : "null";
}

}  // namespace

// The keys are plain text and do not follow the C++ names: renaming a field leaves its key alone,
// and whoever reads dumps by key depends on that text.
void RegisterRoundState() {
  // Built by hand because JsonList accepts only a std::vector and would turn elements other than
  // std::string into numbers.
  StateRegistry::Register("GameMain.deadMessages", [](const engine::Engine&) {
    std::string out = "[";
    for (std::size_t i = 0; i < GameMain::deadMessages.size(); ++i) {
      if (i) out += ",";
      out += JsonString(GameMain::deadMessages[i]);
    }
    return out + "]";
  });
  StateRegistry::Register("GameMain.oldcube_o",
                          [](const engine::Engine& e) { return JsonObjectName(RoundOf(e).gameMain.oldcube_o); });
  StateRegistry::Register("GameMain.lastCost",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).gameMain.lastCost); });
  StateRegistry::Register("GameMain.mainCube_o_s",
                          [](const engine::Engine& e) { return JsonObjectName(RoundOf(e).gameMain.mainCube_o_s); });
  StateRegistry::Register("GameMain.hight",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).gameMain.hight); });
  StateRegistry::Register("GameMain.canCreateNewCube",
                          [](const engine::Engine& e) { return JsonBool(RoundOf(e).gameMain.canCreateNewCube); });
  StateRegistry::Register("GameMain.Blockhight",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).gameMain.Blockhight); });
  StateRegistry::Register("GameMain.materialTillingMultiplikatorX", [](const engine::Engine& e) {
    return JsonNumber(RoundOf(e).gameMain.materialTillingMultiplikatorX);
  });
  StateRegistry::Register("GameMain.materialTillingy",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).gameMain.materialTillingy); });

  StateRegistry::Register("UiController.HPoints",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).uiController.HPoints); });
  StateRegistry::Register("UiController.deadMessage",
                          [](const engine::Engine& e) { return JsonString(RoundOf(e).uiController.deadMessage); });
  StateRegistry::Register("UiController.Money",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).uiController.Money); });
  StateRegistry::Register("UiController.pointMultiplikator", [](const engine::Engine& e) {
    return JsonNumber(RoundOf(e).uiController.pointMultiplikator);
  });
  StateRegistry::Register("UiController.perfektCounter",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).uiController.perfektCounter); });

  StateRegistry::Register("BaseController.speed",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).baseController.speed); });

  StateRegistry::Register("GoldTexController.x5Sore",
                          [](const engine::Engine& e) { return JsonNumber(RoundOf(e).goldTexController.x5Sore); });
  StateRegistry::Register("GetPointsByHightTextAnimationHelper.newValue", [](const engine::Engine& e) {
    return JsonNumber(RoundOf(e).getPointsByHightTextAnimationHelper.newValue);
  });

  // These keys say LobbyUiController although the data sits in LobbyUiControllerTables.
  StateRegistry::Register("LobbyUiController.effectNames",
                          [](const engine::Engine&) { return JsonList(LobbyUiControllerTables::effectNames); });
  StateRegistry::Register("LobbyUiController.effectCost",
                          [](const engine::Engine&) { return JsonList(LobbyUiControllerTables::effectCost); });
  StateRegistry::Register("LobbyUiController.materialTillingx",
                          [](const engine::Engine&) { return JsonList(LobbyUiControllerTables::materialTillingx); });
  StateRegistry::Register("LobbyUiController.materialTillingy",
                          [](const engine::Engine&) { return JsonList(LobbyUiControllerTables::materialTillingy); });
}
