/*
 * A constant table describes each kind of item through pointers: to the controller's fields, to
 * the record's fields and to the catalogue's prices and names. Code that walks the rows can
 * therefore serve every kind alike, applying a row's member pointers to whichever controller or
 * record it holds.
 */
#include "lobby/ShopKinds.h"

#include "engine/text/Language.h"
#include "lobby/Catalogue.h"

namespace shop {
namespace {

using L = LobbyUiController;
using Assets::GameDatas;

// Row order must agree with kDesigns, kBackgrounds and kEffects (0, 1, 2), which index this table.
// The first two rows fill their fields by position, in the order Fields declares them; swapping
// two of the same type, such as a preview and a locker, would still compile. The effects row sets
// just its panel, leaving the other field pointers and the record pointers null.
const Kind kKinds[] = {
    {.name = "Design",
     .style = Style::Pages,
     .tab = engine::TrLater("Blocks"),
     .title = engine::TrLater("Block designs"),
     .question = engine::TrLater("Do you really want to buy Desing_{0}?"),
     .prices = &LobbyUiControllerTables::DesignCosts,
     .owned = &GameDatas::buyedDesigns,
     .selected = &GameDatas::selectedMaterilaIndex,
     .look = {engine::MeshKind::Box, {300, 60, 120}, true, {0.18f, 0.62f, 0.86f, 1}, 34},
     .fields = {&L::designShop_o, &L::materials, &L::desingCost, &L::designeSelection_SL, &L::type1Cube, &L::type2Cube,
                &L::Locker1, &L::Locker2, &L::type1_B, &L::type2_B, &L::designMessageRow}},
    {.name = "Background",
     .style = Style::Pages,
     .tab = engine::TrLater("Backgrounds"),
     .title = engine::TrLater("Backgrounds"),
     .question = engine::TrLater("Do you really want to buy background {0}?"),
     .prices = &LobbyUiControllerTables::BackgroundCosts,
     .owned = &GameDatas::buyedBackgrounds,
     .selected = &GameDatas::selectedBackgroundIndex,
     .look = {engine::MeshKind::Quad, {290, 170, 1}, false, {0.56f, 0.38f, 0.9f, 1}, 32},
     .fields = {&L::backgroundShop_o, &L::backgrounds, &L::backgroundCost, &L::backgroundSelection_Sl, &L::type1BigCube,
                &L::type2BigCube, &L::backgroundLocker1, &L::backgroundLocker2, &L::backgroundType1_B,
                &L::backgroundType2_B, &L::backgroundMessageRow}},
    {.name = "Effect",
     .style = Style::Switches,
     .tab = engine::TrLater("Effects"),
     .title = engine::TrLater("Effects"),
     .question = engine::TrLater("Do you really want to buy the effect {0}?"),
     .names = &LobbyUiControllerTables::effectNames,
     .namedPrices = &LobbyUiControllerTables::effectCost,
     .look = {engine::MeshKind::Quad, {0, 0, 0}, false, {0.92f, 0.4f, 0.66f, 1}, 34},
     .fields = {.panel = &L::effectShop_o}},
};

}  // namespace

// The span views static storage, so references to rows stay valid after the call.
std::span<const Kind> Kinds() { return kKinds; }

}  // namespace shop
