// Builds save-file bytes record by record, independently of the writer, so
// tests can state exactly what a file holds and craft broken ones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  Bytes& Header(std::int32_t rootId = 1) {
    return U8({0}).I32(rootId).I32(-1).I32(1).I32(0);
  }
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
  Bytes b;
  b.Header(1);
  b.U8({12}).I32(2).Str(l.library);
  b.U8({5}).I32(1).Str(l.rootClass).I32(7);
  for (auto name : {"buyedDesigns", "buyedBackgrounds", "hightScore", "gold", "selectedMaterilaIndex",
                    "selectedBackgroundIndex", "activetedEffects"}) {
    b.Str(name);
  }
  b.U8({7, 7, 0, 0, 0, 0, 3});
  b.U8({1, 1, 8, 8, 8, 8}).Str(kList);
  b.I32(2);
  std::int32_t next = 3;
  const std::int32_t designsId = l.designs ? next++ : 0;
  const std::int32_t backgroundsId = l.backgrounds ? next++ : 0;
  const std::int32_t listId = next++;
  if (l.designs) b.U8({9}).I32(designsId); else b.U8({10});
  if (l.backgrounds) b.U8({9}).I32(backgroundsId); else b.U8({10});
  b.I32(l.hightScore).I32(l.gold).I32(l.selectedMaterilaIndex).I32(l.selectedBackgroundIndex);
  b.U8({9}).I32(listId);
  if (l.designs) {
    b.U8({15}).I32(designsId).I32(static_cast<std::int32_t>(l.designs->size())).U8({1}).Add(*l.designs);
  }
  if (l.backgrounds) {
    b.U8({15}).I32(backgroundsId).I32(static_cast<std::int32_t>(l.backgrounds->size())).U8({1}).Add(*l.backgrounds);
  }
  b.U8({4}).I32(listId).Str(kList).I32(3).Str("_items").Str("_size").Str("_version").U8({6, 0, 0}).U8({8, 8});
  b.U8({9}).I32(listId + 1).I32(l.size).I32(l.version);
  b.U8({17}).I32(listId + 1).I32(l.capacity).Add(l.slots);
  b.U8({11});
  return b.v;
}

// One name slot: a string record with its id.
inline std::vector<std::uint8_t> Name(std::int32_t id, std::string_view text) {
  return Bytes{}.U8({6}).I32(id).Str(text).v;
}

}  // namespace savebytes
