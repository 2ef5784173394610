// One message the player must see whatever screen is up, such as a save that
// failed or a data folder held by another game. Set by whoever detects the
// problem, cleared when it is over; the scenes show the current text.
#pragma once

#include <string>

namespace engine {

class Notice {
 public:
  // The start of every failed-save notice, whatever failed (a disk, the browser's storage).
  static constexpr const char* kSaveFailed = "Your progress could not be saved: ";

  static void Set(const std::string& text) { Text() = text; }
  static void Clear() { Text().clear(); }
  // Empty when there is nothing to show.
  static const std::string& Current() { return Text(); }

 private:
  static std::string& Text() {
    static std::string text;
    return text;
  }
};

}  // namespace engine
