// The game's procedural art: block design materials and backgrounds, drawn by
// code once per process and shared by both scenes.
#pragma once

#include <memory>
#include <vector>

namespace engine {
class Material;
}

// The seven block designs, index = design: wood, stone, brick, metal, marble,
// ice, crate. Textures are light/dark greys so the colour tints them; the
// colours are saturated so the round's hue walk shows.
const std::vector<std::shared_ptr<engine::Material>>& DesignMaterials();

// The three backgrounds, index = background: sky with clouds, night with
// stars, sunset. They repeat vertically, since the round scrolls them.
const std::vector<std::shared_ptr<engine::Material>>& BackgroundMaterials();
