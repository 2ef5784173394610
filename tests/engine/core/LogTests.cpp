/*
 * Writes log files into a temporary directory and reads them back to check the line format, the
 * refusal to write through links, and rotation at the size cap. Log is used through static
 * functions, so its file, stderr level and list of recent entries are shared by all cases here;
 * the fixture sets the level, empties the list and gives each case its own directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;

// Binary mode keeps the bytes as written, so line ends can be compared; a file that cannot be
// opened reads as an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "2026-12-23 22:03:37.123 [level] message": 'd' stands for any digit.
bool Stamped(const std::string& line) {
  const std::string shape = "dddd-dd-dd dd:dd:dd.ddd [";
  if (line.size() <= shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // The cast is needed because std::isdigit is undefined for negative char values.
    const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
    if (!ok) return false;
  }
  const std::string rest = line.substr(shape.size());
  for (const char* level : {"info] ", "warning] ", "error] "}) {
    // Searching backwards from position 0 is a prefix test; the size check demands at least one
    // character of message after the level.
    if (rest.rfind(level, 0) == 0 && rest.size() > std::string(level).size()) return true;
  }
  return false;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep test programs running side by side out of each other's files.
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
  // The line break in the message arrives as a backslash and an n, which is why three entries make
  // exactly three lines.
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
    // Removes the link left by the previous case, not its target; creating the next link would
    // fail while the name is taken.
    fs::remove(log);
    c.plant(target, log);
    Log::SetFile(log.string());
    Log::Info("must not land in the target");
    Log::SetFile("");
    EXPECT_EQ(ReadText(target), "precious");
    bool warned = false;
    for (const auto& e : Log::Recent())
      warned = warned || e.message.find("not writing the log file") != std::string::npos;
    EXPECT_TRUE(warned);
  }
}

TEST_F(LogFileTest, TheFileIsCappedWithOneOldFileKept) {
  const fs::path file = dir_ / "tower.log";
  const fs::path old = dir_ / "tower.log.1";
  // A file left large by an earlier session counts from its size.
  std::ofstream(file) << std::string(static_cast<std::size_t>(Log::kMaxFileBytes) - 10, 'a') << '\n';
  Log::SetFile(file.string());
  // The cap minus 10 letters and a newline leave 9 bytes free. The stamp alone is longer, so this
  // entry cannot fit and the old content has to move first.
  Log::Info("first of this session");
  EXPECT_EQ(ReadText(old).substr(0, 3), "aaa") << "the full file moves to the .1 name";
  EXPECT_NE(ReadText(file).find("first of this session"), std::string::npos);

  // Three times the cap in lines: the file rotates again and again, and only one old file stays.
  const std::string filler(1000, 'x');
  for (int i = 0; i < 3 * 1049; ++i) Log::Info("line " + std::to_string(i) + " " + filler);
  Log::Info("the last line");
  Log::SetFile("");
  EXPECT_LE(static_cast<long long>(fs::file_size(file)), Log::kMaxFileBytes);
  EXPECT_LE(static_cast<long long>(fs::file_size(old)), Log::kMaxFileBytes);
  // A line here is about 1040 bytes, so a file moved only when the next line no longer fits is
  // less than 2000 bytes short of the cap.
  EXPECT_GT(static_cast<long long>(fs::file_size(old)), Log::kMaxFileBytes - 2000) << "rotated only when full";
  const std::string now = ReadText(file);
  EXPECT_NE(now.find("the last line\n"), std::string::npos);
  EXPECT_EQ(ReadText(old).find("first of this session"), std::string::npos) << "older lines are gone";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"tower.log", "tower.log.1"}));
  // Rotation never splits a line.
  EXPECT_TRUE(Stamped(now.substr(0, now.find('\n'))));
}

TEST_F(LogFileTest, WhereTheOldNameIsTakenTheFileStartsAfreshWithinTheCap) {
  const fs::path file = dir_ / "tower.log";
  // A directory with content cannot be replaced by renaming a file onto it, so the full log has
  // nowhere to move.
  fs::create_directories(dir_ / "tower.log.1" / "inside");
  Log::SetFile(file.string());
  const std::string filler(1000, 'y');
  for (int i = 0; i < 2 * 1049; ++i) Log::Info(filler);
  Log::Info("still logging");
  Log::SetFile("");
  EXPECT_LE(static_cast<long long>(fs::file_size(file)), Log::kMaxFileBytes);
  EXPECT_NE(ReadText(file).find("still logging"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir_ / "tower.log.1" / "inside"));
}

}  // namespace
