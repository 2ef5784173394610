// What the lobby sells, one row per kind of item. The lobby scene builds a
// shop for every row, the lobby controller serves every row with the same
// code, and the record is fitted to the rows when the lobby comes up. A new
// kind is a row here, its pictures (scenes/Art) and its texts; a kind that
// the game's own field names do not cover leaves `fields` empty and the
// controller keeps its references itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Render.h"
#include "lobby/LobbyUiController.h"
#include "persistence/RecordMembers.h"

namespace shop {

enum class Style {
  Pages,     // items two to a page, each bought once and then selectable
  Switches,  // named effects, each switched on and off
};

// How a shop shows its items.
struct Look {
  engine::MeshKind mesh;     // what a preview is drawn on; a box is turned to show its depth
  engine::Vec3 previewSize;  // of a preview on its slot, in canvas units
  bool painted;              // previews tiled as a round tiles blocks, and walked along the hue
  engine::Color accent;      // of the home button and the chooser's arrows
  float tabFont;             // of the home button's caption
};

template <class T>
using Field = T LobbyUiController::*;

// The controller's fields that hold a kind, where the game names them.
struct Fields {
  Field<LobbyUiController::ObjectRef> panel = nullptr;
  Field<LobbyUiController::MaterialList> items = nullptr;
  Field<std::vector<std::int32_t>> cost = nullptr;
  Field<engine::Handle<engine::Slider>> chooser = nullptr;
  Field<LobbyUiController::ObjectRef> preview1 = nullptr, preview2 = nullptr, locker1 = nullptr, locker2 = nullptr;
  Field<engine::Handle<engine::Button>> select1 = nullptr, select2 = nullptr;
  Field<engine::Handle<engine::RectTransform>> messageRow = nullptr;
};

struct Kind {
  // Names the kind's scene objects: "Design" gives DesignShop, DesignBuy1, DesignShopButton, ...
  const char* name;
  Style style;
  // Texts, in English and marked for translation: the home button, the
  // shop's heading, and the purchase question ({0}: the item's number or name).
  const char* tab;
  const char* title;
  const char* question;
  // The catalogue: for pages the price list installed on each first frame;
  // for switches the effects' names and prices.
  std::vector<std::int32_t> (*prices)() = nullptr;
  const std::vector<std::string>* names = nullptr;
  const std::vector<std::int32_t>* namedPrices = nullptr;
  // The record's fields of a kind of pages: what is owned and what is selected.
  savedrecord::Flags Assets::GameDatas::*owned = nullptr;
  std::int32_t Assets::GameDatas::*selected = nullptr;
  Look look{};
  Fields fields{};
};

// The rows, in the order of the home buttons.
std::span<const Kind> Kinds();

// The rows the game's own operations name (LoadDesignShop, SwitchBackground, LoadEffectShop).
inline constexpr std::size_t kDesigns = 0;
inline constexpr std::size_t kBackgrounds = 1;
inline constexpr std::size_t kEffects = 2;

}  // namespace shop
