/*
 * Supplies the shop's price lists, in which item 0 costs nothing.
 */
#include "lobby/Catalogue.h"

std::vector<std::int32_t> LobbyUiControllerTables::DesignCosts() { return {0, 1200, 1600, 1200, 1200, 1200, 1200}; }

std::vector<std::int32_t> LobbyUiControllerTables::BackgroundCosts() { return {0, 2000, 2000}; }
