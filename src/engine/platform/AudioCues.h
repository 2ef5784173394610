// Sound cues posted by game code and played by the front end, so the headless
// core never touches audio. Cues not taken within a frame are dropped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

struct AudioCue {
  std::string name;  // "drop", "trim", "perfect", "reward", "multiplier", "miss", "milestone", "gameover", "click"
  float pitch = 1.0f;
};

class AudioCues {
 public:
  static void Post(const std::string& name, float pitch = 1.0f) {
    auto& q = Queue();
    if (q.size() < 64) q.push_back({name, pitch});
  }
  // Everything posted since the last call.
  static std::vector<AudioCue> Take() {
    std::vector<AudioCue> out;
    out.swap(Queue());
    return out;
  }

  // Sound on or off: the player's choice, kept in the preferences ("mute")
  // and shared by every switch and key that changes it.
  static bool Muted() {
    if (const auto& s = Session()) return *s;
    return Preferences::GetString("mute", "0") == "1";
  }
  static void SetMuted(bool on) {
    Session() = on;
    Preferences::SetString("mute", on ? "1" : "0");
  }
  // How this run starts (a command-line mute), without touching the stored choice.
  static void StartMuted(bool on) { Session() = on; }
  static void ForgetSession() { Session().reset(); }

 private:
  static std::optional<bool>& Session() {
    static std::optional<bool> muted;
    return muted;
  }
  static std::vector<AudioCue>& Queue() {
    static std::vector<AudioCue> q;
    return q;
  }
};

}  // namespace engine
