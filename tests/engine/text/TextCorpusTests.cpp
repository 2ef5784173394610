#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "NumberFormatChecks.h"

namespace {

namespace fs = std::filesystem;

// Every input the number-pattern fuzzer keeps, seeds and past finds alike, must
// pass the fuzzer's own checks.
TEST(NumberFormatCorpus, EveryFilePassesTheFuzzChecks) {
  const fs::path dir = TOWER_NUMBER_CORPUS_DIR;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::set<std::string> patterns;
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(tower_fuzz::CheckNumberFormats(bytes.data(), bytes.size()), "");
    patterns.insert(std::string(tower_fuzz::DecodeNumberInput(bytes.data(), bytes.size()).pattern));
  }
  // The seeds carry the game's own labels; a change of the input layout would lose them.
  for (const char* label : {"### ### ##0 Meter", "$0 000.00", "Cost: ### ###", "### ##0"}) {
    EXPECT_TRUE(patterns.count(label)) << label;
  }
}

}  // namespace
