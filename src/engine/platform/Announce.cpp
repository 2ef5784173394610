#include "engine/platform/Announce.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::announce {
namespace {

std::string& LastText() {
  static std::string text;
  return text;
}

// The page's hidden live regions (web/index.html): one that interrupts, one
// that waits its turn. Each text is a new line, so the same words twice in a
// row are read twice; the oldest lines go, so the region stays short.
void Speak(const std::string& text, bool polite) {
#ifdef __EMSCRIPTEN__
  // clang-format off
  EM_ASM(
      {
        if (typeof document === 'undefined') return;  // node's headless build has no page
        var region = document.getElementById($1 ? 'tower-focus' : 'tower-say');
        if (!region) return;
        var line = document.createElement('p');
        line.textContent = UTF8ToString($0);
        region.appendChild(line);
        while (region.childNodes.length > 3) region.removeChild(region.firstChild);
      },
      text.c_str(), polite ? 1 : 0);
  // clang-format on
#else
  (void)text;
  (void)polite;
#endif
}

}  // namespace

void Say(const std::string& text) {
  LastText() = text;
  if (!text.empty()) Speak(text, false);
}

void Focus(const std::string& label) {
  LastText() = label;
  if (!label.empty()) Speak(label, true);
}

const std::string& Last() { return LastText(); }

}  // namespace engine::announce
