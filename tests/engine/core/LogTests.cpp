#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "2026-12-23 22:03:37.123 [level] message": 'd' stands for any digit.
bool Stamped(const std::string& line) {
  const std::string shape = "dddd-dd-dd dd:dd:dd.ddd [";
  if (line.size() <= shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
    if (!ok) return false;
  }
  const std::string rest = line.substr(shape.size());
  for (const char* level : {"info] ", "warning] ", "error] "}) {
    if (rest.rfind(level, 0) == 0 && rest.size() > std::string(level).size()) return true;
  }
  return false;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("tower-log-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Log::SetStderrLevel(LogLevel::Error);
    Log::ClearRecent();
  }
  void TearDown() override {
    Log::SetFile("");
    Log::SetStderrLevel(LogLevel::Info);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(LogFileTest, EveryEntryIsOneStampedLine) {
  const fs::path file = dir_ / "tower.log";
  Log::SetFile(file.string());
  Log::Error("cannot open data.dat: No such file or directory");
  Log::Info("OpenGL: 3.3");
  Log::Warning("two\nlines");
  Log::SetFile("");

  std::vector<std::string> lines;
  std::istringstream in(ReadText(file));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ReadText(file).back(), '\n');
  for (const auto& l : lines) EXPECT_TRUE(Stamped(l)) << l;
  EXPECT_NE(lines[0].find("[error] cannot open data.dat: No such file or directory"), std::string::npos);
  EXPECT_NE(lines[2].find("[warning] two\\nlines"), std::string::npos);

  // A second session appends.
  Log::SetFile(file.string());
  Log::Info("again");
  Log::SetFile("");
  EXPECT_NE(ReadText(file).find("[info] again\n"), std::string::npos);
  EXPECT_EQ(ReadText(file).rfind(lines[0], 0), 0u);
}

TEST_F(LogFileTest, NeverWritesThroughAPlantedName) {
  const fs::path target = dir_ / "elsewhere";
  std::ofstream(target) << "precious";
  struct Case {
    const char* name;
    void (*plant)(const fs::path& target, const fs::path& log);
  };
  const Case cases[] = {
      {"symbolic link", [](const fs::path& t, const fs::path& l) { fs::create_symlink(t, l); }},
      {"hard link", [](const fs::path& t, const fs::path& l) { fs::create_hard_link(t, l); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path log = dir_ / "tower.log";
    fs::remove(log);
    c.plant(target, log);
    Log::SetFile(log.string());
    Log::Info("must not land in the target");
    Log::SetFile("");
    EXPECT_EQ(ReadText(target), "precious");
    bool warned = false;
    for (const auto& e : Log::Recent()) warned = warned || e.message.find("not writing the log file") != std::string::npos;
    EXPECT_TRUE(warned);
  }
}

}  // namespace
