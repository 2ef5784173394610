// Reads and writes the save file's binary object-graph format (NRBF) for the
// game-data record. The writer emits one fixed record sequence, member by
// member as persistence/RecordMembers.h lists them; the reader takes any byte
// string as hostile input and either returns a record or says what is wrong
// with the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/GameDatas.h"
#include "persistence/RecordMembers.h"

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

  template <class Record>
  struct ResultOf {
    std::optional<Record> record;
    std::string error;  // set when record is empty
  };
  using Result = ResultOf<Assets::GameDatas>;

  std::vector<std::uint8_t> Serialize(const Assets::GameDatas& data) const {
    return Serialize(data, savedrecord::kGameDatasMembers);
  }
  Result Deserialize(std::span<const std::uint8_t> bytes) const {
    return Deserialize(bytes, savedrecord::kGameDatasMembers);
  }

  // The same for a record of another member table, under the same class name.
  template <class Record, std::size_t N>
  std::vector<std::uint8_t> Serialize(const Record& data,
                                      const std::array<savedrecord::Member<Record>, N>& members) const {
    return Write(savedrecord::Bind(data, members));
  }
  template <class Record, std::size_t N>
  ResultOf<Record> Deserialize(std::span<const std::uint8_t> bytes,
                               const std::array<savedrecord::Member<Record>, N>& members) const {
    ResultOf<Record> result;
    Record record;
    result.error = Read(bytes, savedrecord::Bind(record, members));
    if (result.error.empty()) result.record = std::move(record);
    return result;
  }

 private:
  static std::vector<std::uint8_t> Write(const std::vector<savedrecord::Bound<true>>& members);
  // Fills the bound fields; returns what is wrong with the bytes, or nothing.
  static std::string Read(std::span<const std::uint8_t> bytes, const std::vector<savedrecord::Bound<false>>& members);
};
