/*
 * Pins the shop's prices and texture tiling to exact values, so a change to the tables has to be
 * made here as well. The tables are parallel lists: one index means the same item in each.
 */
#include "lobby/Catalogue.h"

#include <gtest/gtest.h>

namespace {

using T = LobbyUiControllerTables;

TEST(Catalogue, PricesAndTilingPerItem) {
  // The first design and the first background cost nothing.
  EXPECT_EQ(T::DesignCosts(), (std::vector<std::int32_t>{0, 1200, 1600, 1200, 1200, 1200, 1200}));
  EXPECT_EQ(T::BackgroundCosts(), (std::vector<std::int32_t>{0, 2000, 2000}));
  EXPECT_EQ(T::effectNames, (std::vector<std::string>{"Morning"}));
  EXPECT_EQ(T::effectCost, (std::vector<std::int32_t>{400}));
  // Read with the next list by index: design 3 tiles 1 by 0.5, design 4 tiles 0.5 by 0.5.
  EXPECT_EQ(T::materialTillingx, (std::vector<float>{1, 1, 1, 1, 0.5f, 2, 2}));
  EXPECT_EQ(T::materialTillingy, (std::vector<float>{1, 1, 1, 0.5f, 0.5f, 1, 1}));
  // Every design has a price and both tiling factors.
  EXPECT_EQ(T::materialTillingx.size(), T::DesignCosts().size());
  EXPECT_EQ(T::materialTillingy.size(), T::DesignCosts().size());
  EXPECT_EQ(T::effectCost.size(), T::effectNames.size());
}

}  // namespace
