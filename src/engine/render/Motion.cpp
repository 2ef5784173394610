#include "engine/render/Motion.h"

#include <string>

#include "engine/platform/Platform.h"

namespace engine::motion {
namespace {

struct SystemState {
  bool heard = false;
  bool reduce = false;
  int stored = -2;  // -2 not read yet, -1 no choice stored, 0 full, 1 reduced
};

SystemState& System() {
  static SystemState s;
  return s;
}

std::uint64_t& Shakes() {
  static std::uint64_t n = 0;
  return n;
}

}  // namespace

bool Reduced() {
  SystemState& s = System();
  if (s.stored == -2) {
    const std::string value = Preferences::GetString(kPreferenceKey, "");
    s.stored = value == "1" ? 1 : value == "0" ? 0 : -1;
  }
  return s.stored < 0 ? s.reduce : s.stored == 1;
}

void Forget() { System().stored = -2; }

void SetReduced(bool on) {
  Preferences::SetString(kPreferenceKey, on ? "1" : "0");
  System().stored = on ? 1 : 0;
}

void SetSystemWish(bool reduce) {
  SystemState& s = System();
  if (s.heard && s.reduce != reduce) {
    Preferences::DeleteKey(kPreferenceKey);
    s.stored = -1;
  }
  s.heard = true;
  s.reduce = reduce;
}

bool SystemWish() { return System().reduce; }

std::uint64_t ShakesStarted() { return Shakes(); }
void CountShake() { ++Shakes(); }

int ParticleCount(int count) {
  if (count <= 0 || !Reduced()) return count;
  return (count + 3) / 4;
}

}  // namespace engine::motion

// The page's side: its reduced-motion media query reports here at the start
// and on every change, and its tests read what the game made of it.
extern "C" {
__attribute__((used)) void tower_motion_wish(int reduce) { engine::motion::SetSystemWish(reduce != 0); }
__attribute__((used)) int tower_motion_reduced() { return engine::motion::Reduced() ? 1 : 0; }
__attribute__((used)) double tower_motion_shakes() { return static_cast<double>(engine::motion::ShakesStarted()); }
}
