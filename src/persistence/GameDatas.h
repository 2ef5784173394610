// The player's lasting state: owned designs and backgrounds, highscore, gold,
// selections and switched-on effects. A plain holder; MenueMain owns the live one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

// Names of switched-on effects. Besides the names it keeps the slot capacity
// and the change counter, because both are stored in the save file and keep
// their values across runs.
class StringList {
 public:
  StringList() = default;
  // A list as read from a save file; capacity must be at least names.size().
  StringList(std::vector<std::string> names, std::int32_t capacity, std::int32_t version);

  bool Contains(std::string_view name) const;
  // Appends; a full list doubles its capacity (4 for the first name).
  void Add(std::string name);
  // Removes the first equal name; later names move one slot forward.
  bool Remove(std::string_view name);

  std::int32_t Size() const { return static_cast<std::int32_t>(items_.size()); }
  std::int32_t Capacity() const { return capacity_; }
  std::int32_t Version() const { return version_; }
  const std::vector<std::string>& Items() const { return items_; }

  void SetCapacity(std::int32_t capacity);  // never below Size()
  void SetVersion(std::int32_t version) { version_ = version; }

  bool operator==(const StringList&) const = default;

 private:
  void BumpVersion();

  std::vector<std::string> items_;
  std::int32_t capacity_ = 0;
  std::int32_t version_ = 0;
};

// One owned flag per design or background, 1 for owned and 0 for not.
using OwnedFlags = std::vector<std::uint8_t>;

class GameDatas {
 public:
  std::optional<OwnedFlags> buyedDesigns;
  std::optional<OwnedFlags> buyedBackgrounds;
  std::int32_t hightScore = 0;
  // A record nobody filled is recognisable by its negative gold.
  std::int32_t gold = -10;
  std::int32_t selectedMaterilaIndex = 0;
  std::int32_t selectedBackgroundIndex = 0;
  std::optional<StringList> activetedEffects;

  bool operator==(const GameDatas&) const = default;
};

}  // namespace Assets
