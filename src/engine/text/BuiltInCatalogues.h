// The catalogues compiled from po/ at build time, embedded in the program so that the desktop and the
// browser read them without a file. Defined in a source file the build generates.
#pragma once

#include <span>
#include <string_view>

namespace engine::builtin {

struct Catalogue {
  std::string_view code;   // "de", "pt_BR", ...: the .po file's name
  std::string_view bytes;  // the .mo file msgfmt wrote
};

std::span<const Catalogue> Catalogues();  // in po/LINGUAS order

}  // namespace engine::builtin
