/*
 * Runs the engine's file reading, file replacement, temp cleanup, data folder lock and preferences
 * against real files. Each test works in its own folder, made by the fixture before the test and
 * removed after it. The write block, the lock, the directory override and the preferences are
 * process-wide, so the fixture resets them before the next test. The lock tests fork, because a
 * second game is a second process, and the child hands its outcome back as its exit status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SafeFile.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that can't be opened reads as an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream closes at the end of the statement, so the text is in the file before the
// function returns. It truncates an existing file and follows a link.
void WriteText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

class FolderTest : public ::testing::Test {
 protected:
  // The process id and the test's name keep parallel runs apart. Process ids come round again, so
  // a folder left by an earlier run is removed first. Creating "outside" creates dir_ too.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("tower-platform-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "outside");
  }
  // The override goes before the reload, so that the preferences no longer come from the folder
  // about to be deleted.
  void TearDown() override {
    engine::DataWrites::Allow();
    engine::DataFolderLock::Release();
    engine::DataDirectory::ClearOverride();
    engine::Preferences::Reload();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(FolderTest, OnlyAPlainFileIsRead) {
  // Not readable and missing are separate answers: an absent file is both, while a folder is
  // unreadable but not missing.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool readable, missing;
  };
  const fs::path outside = dir_ / "outside" / "file";
  WriteText(outside, "outside");
  // A plain blocking open of a FIFO waits for a writer, so a reader that did that would hang here.
  // The link leads to a readable file, so only its being a link can make the read fail.
  const Case cases[] = {
      {"plain file", [](const fs::path& p) { WriteText(p, "hello"); }, true, false},
      {"nothing", [](const fs::path&) {}, false, true},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, false, false},
      {"FIFO without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false, false},
      {"link to a plain file", [&](const fs::path& p) { fs::create_symlink(outside, p); }, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The names run from f0 to f4, so no case meets what an earlier one made.
    const fs::path p = dir_ / ("f" + std::to_string(n++));
    c.make(p);
    const engine::FileRead r = engine::ReadRegularFile(p.string(), 100);
    EXPECT_EQ(r.error.empty(), c.readable) << r.error;
    EXPECT_EQ(r.missing, c.missing);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), c.readable ? "hello" : "");
  }
  // A big file gives its start and says how big it is.
  WriteText(dir_ / "big", std::string(5000, 'x'));
  // Stopping at the limit is no error: 10 bytes come back, and fileSize still tells of all 5000.
  const engine::FileRead big = engine::ReadRegularFile((dir_ / "big").string(), 10);
  EXPECT_TRUE(big.error.empty());
  EXPECT_EQ(big.bytes.size(), 10u);
  EXPECT_EQ(big.fileSize, 5000u);
}

TEST_F(FolderTest, WritersOnOneFileNeverShareATempName) {
  // Two writers at once once shared one temp name, and one's rename found it gone.
  const std::string path = (dir_ / "data.dat").string();
  // One list for each thread, so that failures can be added without a mutex.
  std::vector<std::string> failures[4];
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop goes on changing it; the rest is captured by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      // Length and letter both tell the writer: thread 2 writes 102 times 'c'.
      const std::string content(100 + t, static_cast<char>('a' + t));
      for (int i = 0; i < 200; ++i) {
        if (auto err = engine::ReplaceFile(path, content)) failures[t].push_back(*err);
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
  const std::string final = ReadText(path);
  ASSERT_GE(final.size(), 100u);
  // Any writer may come last, so the check only asks for one letter throughout. A mix of two
  // contents would differ from its own first letter repeated.
  EXPECT_EQ(final, std::string(final.size(), final[0])) << "one writer's whole content";
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST_F(FolderTest, StaleTempsGoAndTheirLinksStayUnfollowed) {
  const fs::path target = dir_ / "outside" / "precious";
  WriteText(target, "precious");
  fs::create_symlink(target, dir_ / "data.dat.tmp");
  fs::create_symlink(target, dir_ / "prefs.txt.tmp-77-3");
  WriteText(dir_ / "data.dat.tmp-12345-0", "half a save");
  // Only the game's own files' temp names go: a shared folder may hold anyone's ".tmp" files.
  const std::set<std::string> stay = {
      "data.dat.tmp-x", "notes.tmp.txt",     "data.dat.tmp-1-2-3", "thesis.docx.tmp", "photo.jpg.tmp-20240101-1",
      "xdata.dat.tmp",  "tower.log.tmp-3-4", "data.dat.tmp-",      "data.dat.tmp-1-", "outside"};
  // "outside" is the fixture's folder: it belongs in the listing but can't be written as a file.
  for (const auto& n : stay) {
    if (n != "outside") WriteText(dir_ / n, "mine");
  }
  engine::RemoveStaleTemps(dir_.string());

  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.insert(e.path().filename().string());
  // Comparing whole sets checks both directions: the three temp names are gone, and nothing else
  // is.
  EXPECT_EQ(left, stay);
  EXPECT_EQ(ReadText(target), "precious");
}

// Whatever sits at "tower.lock", or goes from there, the folder stays held.
TEST_F(FolderTest, NothingAtTheLockFilesNameLetsASecondGameIn) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> before;  // before the first game takes the lock
    std::function<void(const fs::path&)> after;   // while it holds it
  };
  const auto none = [](const fs::path&) {};
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, none},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, none},
      {"a device",
       [](const fs::path& p) {
         // Only root may make one; elsewhere a link to one stands in.
         if (::mknod(p.c_str(), S_IFCHR | 0644, ::makedev(1, 3)) != 0) fs::create_symlink("/dev/null", p);
       },
       none},
      {"deleted while held", none, [](const fs::path& p) { fs::remove(p); }},
      {"replaced by a fresh file while held", none,
       [](const fs::path& p) {
         // Removing first makes the new file a different one. Writing into the old one would keep
         // the very file that was locked.
         fs::remove(p);
         WriteText(p, "");
       }},
  };
  auto outcomeInChild = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      engine::DataFolderLock::Release();  // the parent's descriptors, not a lock of this process
      std::string e;
      // _exit ends the child here; otherwise it would return into the test and run the remaining
      // checks a second time.
      _exit(static_cast<int>(engine::DataFolderLock::Acquire(dir_.string(), e)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit status can be.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path lock = dir_ / "tower.lock";
    // remove_all, because the case before may have left a folder here.
    fs::remove_all(lock);
    c.before(lock);
    std::string error;
    ASSERT_EQ(engine::DataFolderLock::Acquire(dir_.string(), error), engine::DataFolderLock::Outcome::Held) << error;
    c.after(lock);
    EXPECT_EQ(outcomeInChild(), static_cast<int>(engine::DataFolderLock::Outcome::InUse));
    engine::DataFolderLock::Release();
    // The child's own lock ends with its process, so the next case starts with a free folder.
    EXPECT_EQ(outcomeInChild(), static_cast<int>(engine::DataFolderLock::Outcome::Held));
  }
  // A game of before the folder lock holds only the file: it still keeps this one out.
  fs::remove_all(dir_ / "tower.lock");
  const int old = ::open((dir_ / "tower.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(old, 0);
  ASSERT_EQ(::flock(old, LOCK_EX | LOCK_NB), 0);
  std::string error;
  // flock sets separate opens of a file against each other even within one process, so this needs
  // no child.
  EXPECT_EQ(engine::DataFolderLock::Acquire(dir_.string(), error), engine::DataFolderLock::Outcome::InUse);
  ::close(old);
  EXPECT_EQ(engine::DataFolderLock::Acquire(dir_.string(), error), engine::DataFolderLock::Outcome::Held) << error;
}

TEST_F(FolderTest, BlockedWritesLeaveTheFileAlone) {
  const std::string path = (dir_ / "prefs.txt").string();
  WriteText(path, "game=1\n");
  engine::DataWrites::Block("another game is using this data folder");
  const auto err = engine::ReplaceFile(path, std::string("game=0\n"));
  // A returned value means failure. The test must stop without one, since the next line
  // dereferences it.
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "another game is using this data folder");
  EXPECT_EQ(ReadText(path), "game=1\n");
  engine::DataWrites::Allow();
  // The same call now succeeds, so the block alone had stopped it.
  EXPECT_FALSE(engine::ReplaceFile(path, std::string("game=0\n")));
  EXPECT_EQ(ReadText(path), "game=0\n");
}

TEST_F(FolderTest, ASecondProcessFindsTheFolderInUse) {
  std::string error;
  ASSERT_EQ(engine::DataFolderLock::Acquire(dir_.string(), error), engine::DataFolderLock::Outcome::Held) << error;
  auto outcomeInChild = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      engine::DataFolderLock::Release();  // the inherited descriptor is the parent's lock; drop our copy of it
      std::string e;
      _exit(static_cast<int>(engine::DataFolderLock::Acquire(dir_.string(), e)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(outcomeInChild(), static_cast<int>(engine::DataFolderLock::Outcome::InUse));
  engine::DataFolderLock::Release();
  EXPECT_EQ(outcomeInChild(), static_cast<int>(engine::DataFolderLock::Outcome::Held));

  // A link planted at the lock's name is replaced by a plain file, its target untouched.
  const fs::path target = dir_ / "outside" / "precious";
  WriteText(target, "precious");
  // create_symlink fails if the name is taken, so the old lock file goes first.
  fs::remove(dir_ / "tower.lock");
  fs::create_symlink(target, dir_ / "tower.lock");
  EXPECT_EQ(engine::DataFolderLock::Acquire(dir_.string(), error), engine::DataFolderLock::Outcome::Held) << error;
  // symlink_status looks at the name itself. Following the link would find the plain target and
  // pass with the link still in place.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "tower.lock")));
  EXPECT_EQ(ReadText(target), "precious");
}

TEST_F(FolderTest, PreferencesKeepAnyTextAndSurviveAReread) {
  engine::DataDirectory::SetOverride(dir_.string());
  engine::Preferences::Reload();
  // The text holds a backslash followed by n as well as a real newline, so an encoding that
  // confuses the two fails. The length of 20 covers the whole literal.
  const std::string odd = std::string("a=b\\n\nline\ttab\r\x01 end", 20);
  engine::Preferences::SetString("odd key=", odd);
  engine::Preferences::SetString("game", "1");
  // Reading afresh makes the checks below depend on what was stored, not on values kept in memory.
  engine::Preferences::Reload();
  EXPECT_EQ(engine::Preferences::GetString("odd key=", ""), odd);
  EXPECT_EQ(engine::Preferences::GetString("game", ""), "1");
  EXPECT_EQ(engine::Preferences::Problem(), "");
  // Ordinary values read as they always did.
  EXPECT_NE(ReadText(dir_ / "prefs.txt").find("game=1\n"), std::string::npos);
}

}  // namespace
