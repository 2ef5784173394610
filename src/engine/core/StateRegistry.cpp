/*
 * Keeps one process-wide table of named readers, sorted by name, and renders strings and numbers
 * as JSON text.
 */
#include "engine/core/StateRegistry.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {
std::map<std::string, StateRegistry::Reader>& Map() {
  // Built on first use, so Register also works from static initialisers in other source files.
  static std::map<std::string, StateRegistry::Reader> m;
  return m;
}
}  // namespace

void StateRegistry::Register(const std::string& name, Reader reader) { Map()[name] = std::move(reader); }
const std::map<std::string, StateRegistry::Reader>& StateRegistry::All() { return Map(); }

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up are copied unchanged; as negative chars they would
  // pass the control-character test below.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonNumber(double v) {
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace engine
