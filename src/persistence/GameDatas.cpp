#include "persistence/GameDatas.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Assets {

StringList::StringList(std::vector<std::string> names, std::int32_t capacity, std::int32_t version)
    : items_(std::move(names)), version_(version) {
  SetCapacity(capacity);
}

bool StringList::Contains(std::string_view name) const {
  return std::find(items_.begin(), items_.end(), name) != items_.end();
}

void StringList::Add(std::string name) {
  if (Size() == capacity_) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    capacity_ = capacity_ == 0 ? 4 : (capacity_ > kMax / 2 ? kMax : capacity_ * 2);
  }
  items_.push_back(std::move(name));
  BumpVersion();
}

bool StringList::Remove(std::string_view name) {
  auto it = std::find(items_.begin(), items_.end(), name);
  if (it == items_.end()) return false;
  items_.erase(it);
  BumpVersion();
  return true;
}

void StringList::SetCapacity(std::int32_t capacity) { capacity_ = std::max(capacity, Size()); }

// A counter loaded from a file may sit at the top of the range; it wraps like the stored int32.
void StringList::BumpVersion() {
  version_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(version_) + 1u);
}

}  // namespace Assets
