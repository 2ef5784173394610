// The record's kinds of item as the game has them, designs and backgrounds,
// with counts of a test's choosing: for tests that make or fit a record
// without a lobby scene to count them.
#pragma once

#include <vector>

#include "persistence/RecordMembers.h"

namespace testsupport {

inline std::vector<savedrecord::ItemKind> Catalogue(int designs, int backgrounds) {
  using Assets::GameDatas;
  return {{&GameDatas::buyedDesigns, &GameDatas::selectedMaterilaIndex, designs},
          {&GameDatas::buyedBackgrounds, &GameDatas::selectedBackgroundIndex, backgrounds}};
}

}  // namespace testsupport
