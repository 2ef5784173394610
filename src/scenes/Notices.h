// The game's own copyright and licence lines, and the notices of everything
// it is built from: what --licences prints and the Credits panel shows. The
// text is written from the notices/ folder at the root.
#pragma once

#include <string>
#include <string_view>

namespace notices {

extern const std::string_view kCopyright;  // "Copyright <year> the Tower developers"
extern const std::string_view kLicence;    // the game's licence, one line

// Every component with its copyright lines and licence names, then each
// licence text once, as plain text.
const std::string& Text();

}  // namespace notices
