// Writes the page's home-screen icons, the game's own icon filling the whole
// square (launchers cut it to their shape): PageIcons DIR writes
// DIR/icon-192.png and DIR/icon-512.png. Run at build time under node.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "engine/sdl/Png.h"
#include "tools/IconArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: PageIcons DIR\n";
    return 2;
  }
  for (const int size : {192, 512}) {
    const std::vector<std::uint8_t> rgba = tools::DrawIcon(size, tools::IconFrame::FullSquare);
    std::vector<std::uint8_t> rgb;  // every pixel is opaque: the writer takes colour alone
    rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    std::string error;
    const std::string path = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
    if (!engine::sdl::WritePng(path, size, size, rgb, error)) {
      std::cerr << "PageIcons: " << error << '\n';
      return 1;
    }
  }
  return 0;
}
