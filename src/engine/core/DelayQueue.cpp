/*
 * Holds delayed actions in a heap and runs the due ones against a microsecond clock that the
 * caller supplies.
 */
#include "engine/core/DelayQueue.h"

#include <algorithm>

namespace engine {
namespace {
// Reversed on purpose: the standard heap keeps its largest item in front, so "later is smaller"
// brings the earliest there.
bool Later(const auto& a, const auto& b) {
  return a.dueUs != b.dueUs ? a.dueUs > b.dueUs : a.order > b.order;
}
}  // namespace

void DelayQueue::Schedule(int delayMs, std::function<void()> action) {
  const std::int64_t d = delayMs < 0 ? 0 : static_cast<std::int64_t>(delayMs) * 1000;
  items_.push_back({nowUs_ + d, nextOrder_++, std::move(action)});
  std::push_heap(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return Later(a, b); });
}

void DelayQueue::RunDue(std::int64_t nowUs) {
  nowUs_ = nowUs;
  const std::uint64_t limit = nextOrder_;  // later schedules wait for the next call
  std::vector<Item> deferred;
  auto cmp = [](const Item& a, const Item& b) { return Later(a, b); };
  while (!items_.empty() && items_.front().dueUs <= nowUs) {
    std::pop_heap(items_.begin(), items_.end(), cmp);
    // Moved out before it runs, because the action may call Schedule and reallocate items_.
    Item it = std::move(items_.back());
    items_.pop_back();
    if (it.order >= limit) {
      // Held aside, since pushing it back now would make the loop pop it again.
      deferred.push_back(std::move(it));
      continue;
    }
    it.action();
  }
  for (auto& it : deferred) {
    items_.push_back(std::move(it));
    std::push_heap(items_.begin(), items_.end(), cmp);
  }
}

}  // namespace engine
