#include "engine/platform/Announce.h"

namespace engine::Announce {
namespace {
std::string& LastText() {
  static std::string text;
  return text;
}
}  // namespace

void Say(const std::string& text) { LastText() = text; }
void Focus(const std::string& label) { LastText() = label; }
const std::string& Last() { return LastText(); }

}  // namespace engine::Announce
