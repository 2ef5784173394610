// What the lobby sells and how each design's texture is tiled on a block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/Language.h"

// LobbyUiController inherits this, so LobbyUiController::materialTillingx and the rest resolve by name.
struct LobbyUiControllerTables {
  // Built once per process before main, so a round started without the lobby still finds them.
  inline static const std::vector<std::string> effectNames{engine::TrLater("Morning")};
  inline static const std::vector<std::int32_t> effectCost{400};
  // Texture tiling of design i, across per unit of block width and up.
  inline static const std::vector<float> materialTillingx{1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 2.0f, 2.0f};
  inline static const std::vector<float> materialTillingy{1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f};

  // The price lists the lobby installs on each first frame; index i is design or background i.
  static std::vector<std::int32_t> DesignCosts();
  static std::vector<std::int32_t> BackgroundCosts();
};
