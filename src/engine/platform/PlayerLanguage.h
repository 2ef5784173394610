// The language of the game's texts as the player's system asks for it: the locale variables on the
// desktop, the browser's language list in a page. An override (--lang, ?lang=) wins over both.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string PlayerLanguage(std::string_view override);  // a shipped catalogue code, or "en"

}  // namespace engine
