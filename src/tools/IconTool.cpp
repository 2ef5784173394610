// Writes the application icon at the given pixel sizes into an icon theme
// folder: OUT/<n>x<n>/apps/NAME.png. Run by the build.
#include <png.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/IconArt.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: tower_icons OUT NAME SIZE...\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::string name = argv[2];
  // Sizes are handled one after another, so icons written before a bad size stay on disk.
  for (int i = 3; i < argc; ++i) {
    int size = 0;
    const char* end = argv[i] + std::strlen(argv[i]);
    // from_chars stops at the first character that is not part of the number, so p must have
    // reached the end: "48px" leaves p at the 'p' and is refused. The range test then refuses 0
    // and 1025.
    const auto [p, ec] = std::from_chars(argv[i], end, size);
    if (ec != std::errc() || p != end || size < 1 || size > 1024) {
      std::cerr << "tower_icons: expected a size from 1 to 1024, got \"" << argv[i] << "\"\n";
      return 2;
    }
    const std::string n = std::to_string(size);
    const std::filesystem::path dir = root / (n + "x" + n) / "apps";
    std::error_code fsError;
    std::filesystem::create_directories(dir, fsError);
    if (fsError) {
      std::cerr << "tower_icons: cannot create " << dir << ": " << fsError.message() << '\n';
      return 1;
    }
    const auto rgba = tools::DrawIcon(size);
    png_image image;
    // libpng's simplified API expects this structure zeroed, apart from the fields set below.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const std::string file = (dir / (name + ".png")).string();
    // The row stride of 0 means tightly packed rows, which is how DrawIcon lays them out.
    const bool written = png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    if (!written) std::cerr << "tower_icons: cannot write " << file << ": " << image.message << '\n';
    png_image_free(&image);
    if (!written) return 1;
  }
  return 0;
}
