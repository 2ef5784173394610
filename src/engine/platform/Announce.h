// Words for assistive technology: what a player would otherwise only see
// (a round's end, a purchase, a failed save) and the control the focus ring
// is on. The browser speaks them through a hidden live region; the desktop
// keeps only the last one, which tests read.
#pragma once

#include <string>

namespace engine::announce {

// A message worth interrupting for, such as the round's result.
void Say(const std::string& text);
// The control the keyboard focus moved to, by its visible label.
void Focus(const std::string& label);
// The last text given to either, for tests and the desktop.
const std::string& Last();

}  // namespace engine::announce
