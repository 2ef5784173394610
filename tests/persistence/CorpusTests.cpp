#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "persistence/NrbfFormatter.h"

namespace {

namespace fs = std::filesystem;

// The fuzzer's seed files: "valid-*" must load, "broken-*" must fail with a
// reason, anything else (inputs the fuzzer once tripped on) must just not crash.
TEST(SaveCorpus, EveryFileGivesARecordOrAReason) {
  const fs::path dir = TOWER_SAVE_CORPUS_DIR;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  const NrbfFormatter formatter;
  bool sawValid = false, sawBroken = false;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const auto result = formatter.Deserialize(bytes);
    EXPECT_NE(result.record.has_value(), !result.error.empty());
    if (name.rfind("valid-", 0) == 0) {
      sawValid = true;
      EXPECT_TRUE(result.record) << result.error;
    } else if (name.rfind("broken-", 0) == 0) {
      sawBroken = true;
      EXPECT_FALSE(result.record);
    }
  }
  EXPECT_TRUE(sawValid);
  EXPECT_TRUE(sawBroken);
}

}  // namespace
