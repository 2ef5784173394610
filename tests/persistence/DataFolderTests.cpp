// What the data folder can hold besides our own files, and what must still
// happen: a good record is never lost, nothing lands outside the folder, and
// the player is told when progress is not kept.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "persistence/DataFiles.h"
#include "persistence/MenueMain.h"
#include "persistence/SaveBytes.h"
#include "persistence/SaveImport.h"
#include "support/Catalogue.h"
#include "support/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using datafiles::Data;
using datafiles::ErrorLogged;
using datafiles::ReadAll;
using datafiles::WriteAll;
using engine::Log;
using engine::LogLevel;

void WriteText(const fs::path& p, const std::string& s) { WriteAll(p, Data(s.begin(), s.end())); }

// The save differs from the default layout only in its gold and its score of 321, so a test can
// tell it from a first-run record, which has 100 gold and a score of 0.
Data GoodSave(std::int32_t gold) {
  savebytes::Layout l;
  l.gold = gold;
  l.hightScore = 321;
  return savebytes::Build(l);
}

// Uses lstat, which describes the name itself: a link to a plain file gives false, and so does a
// name that does not exist.
bool IsPlainFile(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Fixture with a data folder below a temporary root and a sibling folder "outside" for links to
// point at. MenueMain's static members, the notice and the log entries belong to the process, so
// SetUp and TearDown bring them back to a known state around each test.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "outside");
    UseFolder("data");
    Log::ClearRecent();
  }
  void TearDown() override {
    Log::SetFile("");
    dataFolder_.reset();
    MenueMain::ResetClassState();
    engine::Notice::Clear();
  }
  // A fresh folder and a process state as after start-up.
  void UseFolder(const std::string& name) {
    dir_ = root_ / name;
    // The first call in a test creates the override and later calls redirect that same one, so
    // there is a single override however many folders a test walks through.
    if (dataFolder_)
      dataFolder_->Use(dir_);
    else
      dataFolder_.emplace(dir_);
    // Without this reset, a test that loops over folders would meet the record, the recovery flag
    // or the notice that its previous case left behind.
    MenueMain::ResetClassState();
    engine::Notice::Clear();
  }
  fs::path SaveFile() const { return dir_ / "data.dat"; }
  std::vector<std::string> Others() const {  // names in the folder besides data.dat and prefs.txt
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n != "data.dat" && n != "prefs.txt") out.push_back(n);
    }
    return out;
  }
  // Matches at position 0 only. With the prefix "data.dat." the dot leaves out data.dat itself but
  // takes in set-aside copies and a leftover data.dat.tmp, so an empty result rules out both.
  std::vector<fs::path> Kept(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    }
    return out;
  }

  // Declared first because root_ is initialised from it, and because members are destroyed in
  // reverse order: the folder object outlives the override that points into it.
  testsupport::TempFolder folder_{"folder"};
  const fs::path root_ = folder_.Path();
  fs::path dir_;
  // Optional, so that SetUp can choose the folder after construction and TearDown can end the
  // override before the other state is reset.
  std::optional<testsupport::DataFolderOverride> dataFolder_;
};

// Each case puts a good save with 500 gold beside a preferences file in some state, then asks for
// the record twice, as two program starts would. Both times the save has to be loaded, and
// EnsureRecord must not report a first run.
TEST_F(DataFolderTest, NoStateOfThePreferencesFileWipesAGoodSave) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& prefs, const fs::path& outside)> make;
    bool logged;     // the file is reported as unreadable
    bool keyWrites;  // "game" can be written again afterwards
  };
  const Case cases[] = {
      {"missing", [](const fs::path&, const fs::path&) {}, false, true},
      {"empty", [](const fs::path& p, const fs::path&) { WriteText(p, ""); }, false, true},
      {"other keys only", [](const fs::path& p, const fs::path&) { WriteText(p, "mute=1\n"); }, false, true},
      {"text garbage", [](const fs::path& p, const fs::path&) { WriteText(p, "what is this\nno pairs here\n"); }, true,
       true},
      {"binary garbage",
       [](const fs::path& p, const fs::path&) {
         // The first line has an equals sign between bytes that are no text, so it has the shape
         // of a pair; the second line is a single byte without one.
         WriteAll(p, {0x00, 0xff, '=', 0x01, '\n', 0x7f});
       },
       true, true},
      {"bad escape", [](const fs::path& p, const fs::path&) { WriteText(p, "game=\\q\n"); }, true, true},
      {"a folder", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, true, false},
      {"a FIFO", [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, true, true},
      {"a link to a file outside",
       [](const fs::path& p, const fs::path& out) {
         // The target holds a well-formed pair, yet the case expects an error in the log: being a
         // link is enough for the file to be refused.
         WriteText(out / "prefs", "game=1\n");
         fs::create_symlink(out / "prefs", p);
       },
       true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFolder("prefs-" + std::to_string(n++));
    // UseFolder leaves the log alone, so an error from the case before would otherwise satisfy the
    // ErrorLogged check below.
    Log::ClearRecent();
    const Data save = GoodSave(500);
    WriteAll(SaveFile(), save);
    c.make(dir_ / "prefs.txt", root_ / "outside");

    EXPECT_FALSE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3))) << "a present save is not a first run";
    ASSERT_TRUE(MenueMain::gameData);
    EXPECT_EQ(MenueMain::gameData->gold, 500);
    EXPECT_EQ(MenueMain::gameData->hightScore, 321);
    // The default layout holds 8 design flags and 3 background flags, just what this catalogue
    // asks for. Nothing needs fitting, so the file must keep its exact bytes.
    EXPECT_EQ(ReadAll(SaveFile()), save);
    EXPECT_TRUE(Kept("data.dat.").empty());
    EXPECT_EQ(ErrorLogged("preferences file"), c.logged);
    if (c.keyWrites) {
      // Reloading makes the answer come from the file and not from values this process still
      // remembers. The folder case is left out, as its prefs.txt cannot be replaced.
      engine::Preferences::Reload();
      EXPECT_EQ(engine::Preferences::GetString("game", "absent"), "1");
    }
    // And the next start still finds the record.
    engine::Preferences::Reload();
    // Drops the record in memory, so the gold checked below has to come from data.dat a second
    // time.
    MenueMain::ResetClassState();
    EXPECT_FALSE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
    EXPECT_EQ(MenueMain::gameData->gold, 500);
  }
}

// Here "game" is readable and says "0", which asks for a new start even though a save is present.
// Compare the test above, where a missing or unreadable key must not count as such a request.
TEST_F(DataFolderTest, AnExplicitFreshStartKeepsTheOldRecordUnderANewName) {
  const Data save = GoodSave(500);
  WriteAll(SaveFile(), save);
  engine::Preferences::SetString("game", "0");

  EXPECT_TRUE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
  EXPECT_EQ(MenueMain::gameData->gold, 100);
  // A first-run record serialises to the same bytes as the default layout, so this shows that the
  // new record reached the disk and not just memory.
  EXPECT_EQ(ReadAll(SaveFile()), savebytes::Build(savebytes::Layout{}));
  const auto kept = Kept("data.dat.");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadAll(kept[0]), save);
  // The key has to turn to "1". If it stayed at "0", the next start would begin afresh once more
  // and set this new record aside too.
  EXPECT_EQ(engine::Preferences::GetString("game", "0"), "1");
}

// Each name that gets written to, the two temporary names and the log included, is in turn a link
// to a file outside. Opening such a name for writing in the ordinary way would empty or extend the
// target.
TEST_F(DataFolderTest, PlantedLinksAtOurNamesAreNeverFollowed) {
  const fs::path target = root_ / "outside" / "precious";
  const std::string names[] = {"data.dat.tmp", "data.dat", "prefs.txt.tmp", "prefs.txt", "tower.log"};
  int n = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    UseFolder("links-" + std::to_string(n++));
    // Written anew for each name, so damage done through one link is reported under that name and
    // does not carry over to the next ones.
    WriteText(target, "precious");
    fs::create_symlink(target, dir_ / name);

    // Set only after the link is planted, so that for "tower.log" the opening of the log itself
    // meets the link.
    Log::SetFile((dir_ / "tower.log").string());
    Log::Info("a line for the log");
    MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3));
    EXPECT_TRUE(MenueMain::SaveData()) << MenueMain::filestream.error;
    engine::Preferences::SetString("mute", "1");
    Log::SetFile("");

    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(ReadAll(target), (Data{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    // Also holds for the case where data.dat was the link: the save must replace the link by a
    // plain file and not write through it.
    EXPECT_TRUE(IsPlainFile(SaveFile()));
    EXPECT_TRUE(IsPlainFile(dir_ / "prefs.txt"));
    EXPECT_EQ(ReadAll(SaveFile()), savebytes::Build(savebytes::Layout{}));
  }
}

// Opening a FIFO for reading normally waits until a writer turns up, so a loader that simply
// opened this one would hang the test. The link case points at a good save with 900 gold, and the
// expected 100 shows that it was not followed.
TEST_F(DataFolderTest, ASaveFileThatIsNoPlainFileIsSetAsideWithoutWaiting) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& save, const fs::path& outside)> make;
  };
  const Case cases[] = {
      {"FIFO", [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"folder", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }},
      {"link to a save outside",
       [](const fs::path& p, const fs::path& out) {
         WriteAll(out / "save", GoodSave(900));
         fs::create_symlink(out / "save", p);
       }},
      {"dangling link", [](const fs::path& p, const fs::path& out) { fs::create_symlink(out / "nothing", p); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFolder("kinds-" + std::to_string(n++));
    c.make(SaveFile(), root_ / "outside");
    struct stat before {};
    // A failed ASSERT inside a case's lambda returns from the lambda alone. This check then stops
    // the test if the odd file was not made.
    ASSERT_EQ(::lstat(SaveFile().c_str(), &before), 0);

    MenueMain::LoadOrRecover(testsupport::Catalogue(8, 3));
    EXPECT_TRUE(MenueMain::recoveredFromUnreadableSave);
    EXPECT_EQ(MenueMain::gameData->gold, 100);
    EXPECT_TRUE(IsPlainFile(SaveFile()));
    const auto kept = Kept("data.dat.unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    struct stat after {};
    ASSERT_EQ(::lstat(kept[0].c_str(), &after), 0);
    // S_IFMT keeps just the file type and masks out the permission bits. Equal types mean that the
    // FIFO, folder or link itself was moved, not a copy of what it led to.
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "the odd thing itself is kept";
  }
  // The root folder is shared by the cases, so the file written for the link case is still there
  // and must hold its original bytes.
  EXPECT_EQ(ReadAll(root_ / "outside" / "save"), GoodSave(900));
}

TEST_F(DataFolderTest, ABadFileThatCannotBeSetAsideIsNeverSavedOver) {
  // Every name the set-aside could take in the next seconds is taken.
  const std::time_t now = std::time(nullptr);
  // Covers the present second and the two after it. Each second gets the bare name and the
  // suffixes -1 to -999, which makes 3 x 1000 = 3000 files, and the set-aside below has to fall
  // within that span to find its names taken.
  for (std::time_t t = now; t < now + 3; ++t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    // The formatted stamp is 16 characters long, so with its terminator it fits well within 32. It
    // uses local time, and must match the stamp of the real set-aside names or they would not
    // collide.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    const std::string base = SaveFile().string() + ".unreadable" + stamp;
    WriteText(base, "");
    for (int i = 1; i < 1000; ++i) WriteText(base + "-" + std::to_string(i), "");
  }
  const Data bad{'n', 'o', 'p', 'e'};
  WriteAll(SaveFile(), bad);
  // Says that a record was written before, so the unreadable file is not taken for a requested
  // fresh start.
  engine::Preferences::SetString("game", "1");

  MenueMain::EnsureRecord(testsupport::Catalogue(8, 3));
  ASSERT_TRUE(MenueMain::gameData);
  EXPECT_NE(engine::Notice::Current().find("progress of this session will not be saved"), std::string::npos)
      << engine::Notice::Current();
  // A round ends and the player goes back to the lobby: still nothing written over the bad file.
  MenueMain::gameData->gold = 417;
  // The result is not checked; what matters is that the bytes of the bad file are the same
  // afterwards.
  MenueMain::SaveData();
  EXPECT_EQ(ReadAll(SaveFile()), bad);
  // Going back to the lobby must neither reload the bad file nor start over, since the record in
  // memory is now the only place where the 417 gold exists.
  MenueMain::EnsureRecord(testsupport::Catalogue(8, 3));
  EXPECT_EQ(ReadAll(SaveFile()), bad);
  EXPECT_EQ(MenueMain::gameData->gold, 417) << "the session's record lives on in memory";
  EXPECT_NE(engine::Notice::Current().find("will not be saved"), std::string::npos);
}

TEST_F(DataFolderTest, AFailedSaveIsOnScreenUntilASaveSucceeds) {
  // The data folder sits below a plain file, so nothing can be written there.
  WriteText(root_ / "blocker", "x");
  // Nobody can create a folder below a plain file, root included, whereas withdrawn write
  // permission would not stop a test run as root.
  engine::DataDirectory::SetOverride((root_ / "blocker" / "data").string());
  engine::Preferences::Reload();

  EXPECT_TRUE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));  // a first run there
  // rfind with start 0 is a "starts with" test. The size check after it makes sure that a reason
  // follows the fixed words.
  EXPECT_EQ(engine::Notice::Current().rfind("Your progress could not be saved: ", 0), 0u) << engine::Notice::Current();
  EXPECT_GT(engine::Notice::Current().size(), std::string("Your progress could not be saved: ").size());

  MenueMain::gameData->gold = 180;
  EXPECT_FALSE(MenueMain::SaveData());
  EXPECT_EQ(engine::Notice::Current().rfind("Your progress could not be saved: ", 0), 0u);

  // Back to a folder that can be written. The successful save must take its own notice down
  // without any other call.
  engine::DataDirectory::SetOverride(dir_.string());
  EXPECT_TRUE(MenueMain::SaveData());
  EXPECT_EQ(engine::Notice::Current(), "");

  // Someone else's notice is theirs to clear.
  engine::Notice::Set("Something else the player must see");
  EXPECT_TRUE(MenueMain::SaveData());
  EXPECT_EQ(engine::Notice::Current(), "Something else the player must see");
}

// As a full disk does it: every new file stops short, the old one stays whole.
class FullDisk {
 public:
  // The limit applies to every file the process writes, preferences and log too: a write stops
  // short at 64 bytes and the next one fails. Just the soft limit is lowered, so Free can raise it
  // again without privileges.
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a short write, not a killed game
    rlimit small = saved_;
    small.rlim_cur = 64;  // far below a save file
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FullDisk() { Free(); }
  // May be called early by a test and again by the destructor; the flag turns the second call into
  // a no-op.
  void Free() {
    if (freed_) return;
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // Restored after the limit. The other way round, a write beyond 64 bytes in between could
    // raise SIGXFSZ with its default action, which ends the process.
    std::signal(SIGXFSZ, oldHandler_);
    freed_ = true;
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool freed_ = false;
};

// Walks through three rounds in which memory runs ahead of the file: the gold goes to 150, 200 and
// 250 while data.dat stays at 100. EnsureRecord normally reads the file, and doing so here would
// throw the earned gold away.
TEST_F(DataFolderTest, GoldOfRoundsPlayedWhileSavesFailIsNeverDropped) {
  EXPECT_TRUE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
  ASSERT_EQ(MenueMain::gameData->gold, 100);
  const Data onDisk = ReadAll(SaveFile());
  std::int32_t earned = 100;
  {
    FullDisk full;
    for (int round = 1; round <= 3; ++round) {
      SCOPED_TRACE(round);
      // The results panel awards and saves; the player goes back to the lobby.
      MenueMain::gameData->gold += 50;
      earned += 50;
      EXPECT_FALSE(MenueMain::SaveData());
      EXPECT_FALSE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
      EXPECT_EQ(MenueMain::gameData->gold, earned) << "the lobby shows what the rounds earned";
      EXPECT_EQ(engine::Notice::Current().rfind(MenueMain::kSaveFailedNotice, 0), 0u) << engine::Notice::Current();
      EXPECT_EQ(ReadAll(SaveFile()), onDisk) << "the file keeps the last record it took in full";
    }
    full.Free();
  }
  // The disk has room again: the lobby's coming up writes the whole record.
  EXPECT_FALSE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
  EXPECT_EQ(engine::Notice::Current(), "");
  // Forgets the record in memory, so the 250 gold expected next can only have come from the file
  // written by the call above.
  MenueMain::ResetClassState();
  EXPECT_FALSE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
  EXPECT_EQ(MenueMain::gameData->gold, earned) << "the next start finds every round's gold";

  // Saves that work leave the lobby reading the file, as before.
  MenueMain::gameData->gold = 5;
  EXPECT_FALSE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
  // The last save succeeded, so EnsureRecord reads the file again, and the unsaved 5 set in memory
  // gives way to the stored 250.
  EXPECT_EQ(MenueMain::gameData->gold, earned);
}

// A record of exactly `bytes` bytes whose one effect name is as long as it takes.
Data SaveOfSize(std::size_t bytes, const std::string& library) {
  savebytes::Layout l;
  l.library = library;
  l.gold = 4321;
  l.size = 1;
  l.capacity = 1;
  l.version = 1;
  // A name costs 8 bytes besides its letters: 1 for the record type, 4 for the id and 3 for the
  // length prefix at this size. The loop corrects a wrong guess one letter at a time. `bytes` must
  // exceed the nameless layout by at least 8, or this unsigned subtraction wraps.
  std::size_t name = bytes - savebytes::Build(l).size() - 8;
  for (;;) {
    l.slots = savebytes::Name(7, std::string(name, 'M'));
    const std::size_t got = savebytes::Build(l).size();
    if (got == bytes) return savebytes::Build(l);
    name = got > bytes ? name - 1 : name + 1;
  }
}

// The reader takes files up to kMaxSaveBytes, so the writer has to stop at the same size. A larger
// file would replace a good save with one that no longer loads.
TEST_F(DataFolderTest, TheWriterRefusesARecordLargerThanTheReaderTakes) {
  // The largest file that loads, with a library name shorter than ours: written back it would grow.
  const Data largest = SaveOfSize(MenueMain::kMaxSaveBytes, "L");
  // The writer puts in its own library name of 64 letters in place of the single "L", so this
  // record comes out 63 bytes over the limit when it is written back.
  WriteAll(SaveFile(), largest);
  engine::Preferences::SetString("game", "1");
  EXPECT_FALSE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
  ASSERT_FALSE(MenueMain::recoveredFromUnreadableSave) << MenueMain::unreadableSaveReason;
  EXPECT_EQ(MenueMain::gameData->gold, 4321);

  MenueMain::gameData->selectedBackgroundIndex = 1;  // a lobby change, saved at once
  EXPECT_FALSE(MenueMain::SaveData());
  EXPECT_NE(MenueMain::filestream.error.find("more than the 1048576"), std::string::npos)
      << MenueMain::filestream.error;
  EXPECT_EQ(engine::Notice::Current().rfind(MenueMain::kSaveFailedNotice, 0), 0u) << engine::Notice::Current();
  EXPECT_EQ(ReadAll(SaveFile()), largest) << "the file on disk is untouched";
  // Nothing but data.dat and prefs.txt may be in the folder: the refusal leaves no temporary file
  // behind.
  EXPECT_TRUE(Others().empty());

  // The next start reads it as before, and nothing is set aside.
  MenueMain::ResetClassState();
  EXPECT_FALSE(MenueMain::EnsureRecord(testsupport::Catalogue(8, 3)));
  EXPECT_FALSE(MenueMain::recoveredFromUnreadableSave);
  EXPECT_TRUE(Kept("data.dat.").empty());

  // A record that comes out at exactly the limit is written, and loads.
  const std::string ours(savebytes::kOurLibrary);
  // Built with the writer's own library name, so writing the record back gives the same size as
  // the bytes it was read from.
  auto fits = std::make_shared<Assets::GameDatas>(
      *MenueMain::formatter.Deserialize(SaveOfSize(MenueMain::kMaxSaveBytes, ours)).record);
  MenueMain::gameData = fits;
  ASSERT_TRUE(MenueMain::SaveData()) << MenueMain::filestream.error;
  EXPECT_EQ(ReadAll(SaveFile()).size(), MenueMain::kMaxSaveBytes);
  // Together with the size check this shows that the limit is inclusive for both the writer and
  // the reader.
  ASSERT_TRUE(MenueMain::LoadData());
}

// Item 0 of each catalogue counts as owned. Absent arrays become arrays of the catalogue's length
// with just that flag set, while stored arrays keep their other flags: 0,0,1 becomes 1,0,1.
TEST_F(DataFolderTest, TheFreeItemsAreOwnedWhateverTheFileSays) {
  struct Case {
    const char* name;
    std::optional<Data> designs, backgrounds;
    Assets::OwnedFlags wantDesigns, wantBackgrounds;
  };
  const Case cases[] = {
      {"absent arrays", std::nullopt, std::nullopt, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0}},
      {"item 0 not owned", Data{0, 1, 0, 0, 0, 0, 0, 0}, Data{0, 0, 1}, {1, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFolder("free-" + std::to_string(n++));
    savebytes::Layout l;
    l.designs = c.designs;
    l.backgrounds = c.backgrounds;
    l.gold = 70;
    WriteAll(SaveFile(), savebytes::Build(l));
    MenueMain::LoadOrRecover(testsupport::Catalogue(8, 3));
    // A missing flag is repaired in the loaded record. Were the file treated as unreadable
    // instead, the 70 gold would be lost.
    ASSERT_FALSE(MenueMain::recoveredFromUnreadableSave);
    EXPECT_EQ(*MenueMain::gameData->buyedDesigns, c.wantDesigns);
    EXPECT_EQ(*MenueMain::gameData->buyedBackgrounds, c.wantBackgrounds);
    EXPECT_EQ(MenueMain::gameData->gold, 70);
  }
}

TEST_F(DataFolderTest, ImportTakesOnlyASaveAndKeepsTheCurrentOne) {
  const Data current = GoodSave(500);
  WriteAll(SaveFile(), current);
  MenueMain::EnsureRecord(testsupport::Catalogue(8, 3));
  std::string error;

  Data cut = GoodSave(9000);
  cut.resize(cut.size() / 2);
  // Half of a save, two letters and no bytes at all. Each must be refused before the current file
  // is touched, so there is no set-aside copy and the 500 gold stays in memory.
  for (const Data& hostile : {cut, Data{'h', 'i'}, Data{}}) {
    EXPECT_FALSE(persistence::ImportSave(std::string(hostile.begin(), hostile.end()), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(SaveFile()), current);
    EXPECT_EQ(MenueMain::gameData->gold, 500);
    EXPECT_TRUE(Kept("data.dat.").empty());
  }

  savebytes::Layout l;
  l.gold = 4200;
  // The first flag is 0 on purpose: the import has to grant the free item in the record it puts in
  // memory.
  l.designs = Data{0, 1, 0, 0, 0, 0, 0, 0};
  const Data incoming = savebytes::Build(l);
  ASSERT_TRUE(persistence::ImportSave(std::string(incoming.begin(), incoming.end()), error)) << error;
  EXPECT_EQ(MenueMain::gameData->gold, 4200);
  EXPECT_EQ((*MenueMain::gameData->buyedDesigns)[0], 1);
  const auto kept = Kept("data.dat.");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadAll(kept[0]), current);

  std::string exported;
  ASSERT_TRUE(persistence::ExportSave(exported, error)) << error;
  // The export returns the imported bytes unchanged, first design flag still 0. The grant seen
  // above was made in memory and is not in the file.
  EXPECT_EQ(Data(exported.begin(), exported.end()), incoming);

  // A second import keeps the first under a name of its own.
  ASSERT_TRUE(persistence::ImportSave(std::string(current.begin(), current.end()), error)) << error;
  // Both imports may run within the same second, so the two kept files need names that differ by
  // more than a time stamp.
  EXPECT_EQ(Kept("data.dat.").size(), 2u);
  EXPECT_EQ(MenueMain::gameData->gold, 500);

  // The record is still in memory here, yet the export must fail with a reason: it hands out the
  // file, not the record.
  fs::remove(SaveFile());
  EXPECT_FALSE(persistence::ExportSave(exported, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
