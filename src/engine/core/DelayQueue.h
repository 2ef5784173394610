// Delayed actions on the main thread. An action runs once, in the first frame
// in which its delay has passed; nothing cancels it, not even a scene load, so
// actions hold handles rather than raw pointers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class DelayQueue {
 public:
  void Schedule(int delayMs, std::function<void()> action);
  // Runs every action due at nowUs, in order of due time then of scheduling.
  // Actions scheduled while this runs wait for a later call.
  void RunDue(std::int64_t nowUs);
  void SetNow(std::int64_t nowUs) { nowUs_ = nowUs; }
  std::size_t Pending() const { return items_.size(); }

 private:
  struct Item {
    std::int64_t dueUs;
    std::uint64_t order;
    std::function<void()> action;
  };
  std::vector<Item> items_;  // kept as a min-heap on (dueUs, order)
  std::int64_t nowUs_ = 0;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace engine
