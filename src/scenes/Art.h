// The game's procedural art: block design materials and backgrounds, drawn by
// code once per process and shared by both scenes.
#pragma once

#include <memory>
#include <string_view>
#include <thread>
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

// The pictures a shop kind sells, by the name of its row (shop::Kind::name):
// "Design" and "Background" give the two lists above; any other, none.
const std::vector<std::shared_ptr<engine::Material>>& ShopArt(std::string_view kind);

// Paints both on a thread of its own while it lives, for a window that has
// better things to wait for (its display, its GL context) than the art. The
// first scene to ask then finds it ready, or waits only for the rest. No
// thread is started where none can be had; the first scene paints it then.
class ArtAhead {
 public:
  ArtAhead();
  ~ArtAhead();
  ArtAhead(const ArtAhead&) = delete;
  ArtAhead& operator=(const ArtAhead&) = delete;

 private:
  std::thread painter_;
};
