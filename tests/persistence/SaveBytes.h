// Builds save-file bytes record by record, apart from the writer but from the
// same member table, so tests can state exactly what a file holds and craft
// broken ones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/RecordMembers.h"

namespace savebytes {

inline constexpr std::string_view kOurLibrary = "TowerGame, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kList =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

struct Bytes {
  std::vector<std::uint8_t> v;

  Bytes& U8(std::initializer_list<int> bytes) {
    for (int b : bytes) v.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  Bytes& I32(std::int32_t x) {
    const auto u = static_cast<std::uint32_t>(x);
    return U8({int(u & 0xff), int((u >> 8) & 0xff), int((u >> 16) & 0xff), int(u >> 24)});
  }
  // Length-prefixed text: 7-bit groups, lowest first.
  Bytes& Str(std::string_view s) {
    std::size_t n = s.size();
    do {
      const int low = static_cast<int>(n & 0x7f);
      n >>= 7;
      U8({n ? (low | 0x80) : low});
    } while (n);
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Add(const std::vector<std::uint8_t>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return *this;
  }
  Bytes& Header(std::int32_t rootId = 1) { return U8({0}).I32(rootId).I32(-1).I32(1).I32(0); }
};

// The game-data record file, with knobs to vary what the tests need.
struct Layout {
  std::string library{kOurLibrary};
  std::string rootClass = "Assets.GameDatas";
  std::optional<std::vector<std::uint8_t>> designs = std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0};
  std::optional<std::vector<std::uint8_t>> backgrounds = std::vector<std::uint8_t>{1, 0, 0};
  std::int32_t hightScore = 0;
  std::int32_t gold = 100;
  std::int32_t selectedMaterilaIndex = 0;
  std::int32_t selectedBackgroundIndex = 0;
  std::int32_t size = 0;
  std::int32_t version = 0;
  std::int32_t capacity = 0;
  std::vector<std::uint8_t> slots;  // the slot records, as raw bytes
};

inline std::vector<std::uint8_t> Build(const Layout& l) {
  // The layout's knob for each member of the table; a member without one is
  // written absent or 0.
  static const std::optional<std::vector<std::uint8_t>> kAbsent;
  auto flagsOf = [&](std::string_view name) -> const std::optional<std::vector<std::uint8_t>>& {
    return name == "buyedDesigns" ? l.designs : name == "buyedBackgrounds" ? l.backgrounds : kAbsent;
  };
  auto intOf = [&](std::string_view name) {
    return name == "hightScore"                ? l.hightScore
           : name == "gold"                    ? l.gold
           : name == "selectedMaterilaIndex"   ? l.selectedMaterilaIndex
           : name == "selectedBackgroundIndex" ? l.selectedBackgroundIndex
                                               : 0;
  };
  const auto& members = savedrecord::kGameDatasMembers;
  auto kind = [](const auto& m) { return m.field.index(); };  // 0 flags, 1 Int32, 2 list
  Bytes b;
  b.Header(1);
  b.U8({12}).I32(2).Str(l.library);
  b.U8({5}).I32(1).Str(l.rootClass).I32(static_cast<std::int32_t>(members.size()));
  for (const auto& m : members) b.Str(m.name);
  for (const auto& m : members) b.U8({kind(m) == 0 ? 7 : kind(m) == 1 ? 0 : 3});
  for (const auto& m : members) {
    if (kind(m) == 2)
      b.Str(kList);
    else
      b.U8({kind(m) == 0 ? 1 : 8});
  }
  b.I32(2);
  // Member values; the objects they refer to follow in the order met, and
  // the list's slot array, met inside the list, after them all.
  std::int32_t next = 3;
  struct Later {
    std::size_t kind;
    std::string_view name;
    std::int32_t id;
  };
  std::vector<Later> objects;
  for (const auto& m : members) {
    if (kind(m) == 1) {
      b.I32(intOf(m.name));
    } else if (kind(m) == 0 && !flagsOf(m.name)) {
      b.U8({10});
    } else {
      objects.push_back({kind(m), m.name, next});
      b.U8({9}).I32(next++);
    }
  }
  const std::int32_t itemsId = next++;
  for (const Later& o : objects) {
    if (o.kind == 0) {
      const auto& flags = *flagsOf(o.name);
      b.U8({15}).I32(o.id).I32(static_cast<std::int32_t>(flags.size())).U8({1}).Add(flags);
    } else {
      b.U8({4}).I32(o.id).Str(kList).I32(3).Str("_items").Str("_size").Str("_version").U8({6, 0, 0}).U8({8, 8});
      b.U8({9}).I32(itemsId).I32(l.size).I32(l.version);
    }
  }
  b.U8({17}).I32(itemsId).I32(l.capacity).Add(l.slots);
  b.U8({11});
  return b.v;
}

// One name slot: a string record with its id.
inline std::vector<std::uint8_t> Name(std::int32_t id, std::string_view text) {
  return Bytes{}.U8({6}).I32(id).Str(text).v;
}

}  // namespace savebytes
