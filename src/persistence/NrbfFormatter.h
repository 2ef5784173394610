// Reads and writes the save file's binary object-graph format (NRBF) for the
// game-data record. The writer emits one fixed record sequence; the reader
// takes any byte string as hostile input and either returns a record or says
// what is wrong with the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/GameDatas.h"

class NrbfFormatter {
 public:
  // Readers accept any library name; this is only what we write.
  static constexpr std::string_view kLibraryName = "TowerGame, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
  static constexpr std::string_view kRecordClass = "Assets.GameDatas";
  static constexpr std::string_view kListClass =
      "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
      "PublicKeyToken=b77a5c561934e089]]";

  // Limits that keep a hostile file from costing much memory or time. A real
  // save has 8 objects and 7 members.
  static constexpr std::size_t kMaxObjects = 1u << 16;
  static constexpr std::size_t kMaxMembers = 1024;
  static constexpr int kMaxNesting = 32;

  struct Result {
    std::optional<Assets::GameDatas> record;
    std::string error;  // set when record is empty
  };

  std::vector<std::uint8_t> Serialize(const Assets::GameDatas& data) const;
  Result Deserialize(std::span<const std::uint8_t> bytes) const;
};
