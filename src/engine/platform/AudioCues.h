// Sound cues posted by game code and played by the front end, so the headless
// core never touches audio. Cues not taken within a frame are dropped.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct AudioCue {
  std::string name;  // "drop", "trim", "perfect", "reward", "milestone", "gameover", "click"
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

 private:
  static std::vector<AudioCue>& Queue() {
    static std::vector<AudioCue> q;
    return q;
  }
};

}  // namespace engine
