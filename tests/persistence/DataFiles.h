// Whole-file reads and writes and log checks shared by the save-file tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace datafiles {

using Data = std::vector<std::uint8_t>;

inline Data ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Data(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& p, const Data& d) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
}

// An error whose message holds `part` is among the recent log entries.
inline bool ErrorLogged(std::string_view part) {
  for (const auto& e : engine::Log::Recent()) {
    if (e.level == engine::LogLevel::Error && e.message.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace datafiles
