// Set-up that tests share so none of them touches a real player's folder or
// depends on the order tests run in: a throw-away folder, the data folder
// pointed into it, and fixed random seeds. Each undoes itself when it goes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Random.h"
#include "engine/platform/Platform.h"

namespace testsupport {

// An empty folder of its own under the system's temporary folder, named after
// `tag`, this process and the running test; removed with all it holds.
class TempFolder {
 public:
  explicit TempFolder(std::string_view tag) {
    static int serial = 0;
    std::string name = "tower-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
      name += std::string("-") + info->name();
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points the data folder at `dir` (created if missing) and reads the
// preferences found there; going, it puts the player's own folder back.
class DataFolderOverride {
 public:
  explicit DataFolderOverride(const std::filesystem::path& dir) { Use(dir); }
  ~DataFolderOverride() {
    engine::DataDirectory::ClearOverride();
    engine::Preferences::Reload();
  }
  DataFolderOverride(const DataFolderOverride&) = delete;
  DataFolderOverride& operator=(const DataFolderOverride&) = delete;

  void Use(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    engine::DataDirectory::SetOverride(dir.string());
    engine::Preferences::Reload();
  }
};

// Fixes the process's random seed (0: leaves the seeds differing per run);
// going, it clears whatever seed the test ended with.
class ProcessSeed {
 public:
  explicit ProcessSeed(std::uint64_t seed) {
    if (seed != 0) engine::Random::SetProcessSeed(seed);
  }
  ~ProcessSeed() { engine::Random::ClearProcessSeed(); }
  ProcessSeed(const ProcessSeed&) = delete;
  ProcessSeed& operator=(const ProcessSeed&) = delete;
};

}  // namespace testsupport
