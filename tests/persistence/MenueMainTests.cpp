/*
 * Checks the record, its effect list and the way both are saved, loaded and repaired. The file
 * tests go through MenueMain's static members and compare the outcome with bytes from savebytes,
 * with the file on disk or with the record in memory. Because that static state outlives a test,
 * their fixture resets it and points the data folder at an empty temporary one. The tests of new
 * records, the list and Reconcile work on values alone and need no folder. LoadOrRecover ties the
 * parts together: it reads the file, fits the record to the catalogue and starts over when the
 * file cannot be read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "persistence/DataFiles.h"
#include "persistence/MenueMain.h"
#include "persistence/SaveBytes.h"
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




// Each test gets an empty data folder and a process state as after start-up.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataFolder_.emplace(dir_);
    MenueMain::ResetClassState();
    Log::ClearRecent();
  }
  void TearDown() override {
    dataFolder_.reset();
    MenueMain::ResetClassState();
  }
  fs::path SaveFile() const { return dir_ / "data.dat"; }
  // Looks only for files set aside as unreadable, so neither data.dat nor its temporary file is
  // counted.
  std::vector<fs::path> KeptFiles() const {
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind("data.dat.unreadable-", 0) == 0) kept.push_back(e.path());
    }
    return kept;
  }

  // Must stay ahead of dir_, which takes its path from it during construction.
  testsupport::TempFolder folder_{"persist"};
  const fs::path dir_ = folder_.Path();
  std::optional<testsupport::DataFolderOverride> dataFolder_;
};

// A default-made record is unlike a first-run one: its arrays and list are absent, not empty, and
// its gold is -10, not 100.
TEST(GameDatas, NewRecordHoldsNothingAndNegativeGold) {
  const Assets::GameDatas d;
  EXPECT_EQ(d.gold, -10);
  EXPECT_FALSE(d.buyedDesigns);
  EXPECT_FALSE(d.buyedBackgrounds);
  EXPECT_FALSE(d.activetedEffects);
  EXPECT_EQ(d.hightScore, 0);
  EXPECT_EQ(d.selectedMaterilaIndex, 0);
  EXPECT_EQ(d.selectedBackgroundIndex, 0);
  // There is no fixture here, so this relies on gameData being null at start-up and on other tests
  // resetting it once they are done.
  EXPECT_FALSE(MenueMain::gameData);
}

TEST(GameDatas, FirstRunRecordOwnsOnlyTheFreeItems) {
  auto d = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3));
  EXPECT_EQ(*d->buyedDesigns, (Assets::OwnedFlags{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(*d->buyedBackgrounds, (Assets::OwnedFlags{1, 0, 0}));
  EXPECT_EQ(d->gold, 100);
  EXPECT_EQ(d->hightScore, 0);
  EXPECT_EQ(d->selectedMaterilaIndex, 0);
  EXPECT_EQ(d->selectedBackgroundIndex, 0);
  ASSERT_TRUE(d->activetedEffects);
  EXPECT_EQ(d->activetedEffects->Size(), 0);
  EXPECT_EQ(d->activetedEffects->Capacity(), 0);

  // A count of zero or below gives empty arrays. There is then no item 0 to mark as owned, and the
  // code must not write one.
  auto none = MenueMain::NewFirstRunRecord(testsupport::Catalogue(0, -2));
  EXPECT_TRUE(none->buyedDesigns->empty());
  EXPECT_TRUE(none->buyedBackgrounds->empty());
}

TEST(StringList, KeepsCapacityAndCountsChanges) {
  Assets::StringList list;
  list.Add("Morning");
  EXPECT_EQ(list.Capacity(), 4);
  EXPECT_FALSE(list.Remove("Evening"));
  EXPECT_EQ(list.Version(), 1);  // a miss changes nothing
  EXPECT_TRUE(list.Remove("Morning"));
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(list.Capacity(), 4);
  EXPECT_EQ(list.Version(), 2);
  EXPECT_FALSE(list.Contains("Morning"));

  for (const char* n : {"a", "b", "c", "d", "e"}) list.Add(n);
  EXPECT_EQ(list.Capacity(), 8);
  EXPECT_TRUE(list.Remove("b"));
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "c", "d", "e"}));
  // Every successful change adds one to the version: one add and one remove make 2, the five adds
  // make 7 and removing "b" makes 8. The fifth add is also what doubles the capacity from 4 to 8.
  EXPECT_EQ(list.Version(), 8);

  // A counter loaded at the top of its range wraps instead of overflowing.
  Assets::StringList loaded({}, 0, std::numeric_limits<std::int32_t>::max());
  loaded.Add("Morning");
  EXPECT_EQ(loaded.Version(), std::numeric_limits<std::int32_t>::min());
}

TEST_F(SaveFileTest, SaveCreatesTheFileAndLoadGivesTheRecordBack) {
  EXPECT_FALSE(fs::exists(SaveFile()));
  MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3));
  ASSERT_TRUE(MenueMain::SaveData());
  // Compares whole files, so a wrong order or an extra byte shows up even where the reader would
  // accept it.
  EXPECT_EQ(ReadAll(SaveFile()), savebytes::Build(savebytes::Layout{}));
  EXPECT_EQ(MenueMain::filestream.path, SaveFile().string());
  EXPECT_FALSE(fs::exists(dir_ / "data.dat.tmp"));

  MenueMain::gameData->activetedEffects->Add("Morning");
  MenueMain::gameData->gold = 2500;
  ASSERT_TRUE(MenueMain::SaveData());
  auto loaded = MenueMain::LoadData();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, *MenueMain::gameData);
}

// Removing "Morning" shortens the file by 13 bytes: 1 for the record type, 4 for the id, 1 for the
// length and 7 letters. The reader ignores what follows the end record, so a plain load would not
// reveal old bytes left there; the byte comparison does.
TEST_F(SaveFileTest, AShorterSaveLeavesNoOldTail) {
  MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3));
  MenueMain::gameData->activetedEffects->Add("Morning");
  ASSERT_TRUE(MenueMain::SaveData());
  MenueMain::gameData->activetedEffects->Remove("Morning");
  ASSERT_TRUE(MenueMain::SaveData());
  EXPECT_EQ(ReadAll(SaveFile()), MenueMain::formatter.Serialize(*MenueMain::gameData));
}

// The cases run one after the other in the same folder. The second moves the data folder
// elsewhere, so the damage done by the first does not decide its outcome.
TEST_F(SaveFileTest, AFailedSaveKeepsTheOldFileAndTheChangesInMemory) {
  MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3));
  ASSERT_TRUE(MenueMain::SaveData());
  const Data before = ReadAll(SaveFile());

  struct Case {
    const char* name;
    void (*breakIt)(const fs::path& dir);
    bool oldFileThere;
  };
  const Case cases[] = {
      {"save file's name held by a full folder", [](const fs::path& dir) {
         fs::remove(dir / "data.dat");
         // A folder with something in it cannot be replaced by renaming a file onto its name, so
         // the save has nowhere to go.
         fs::create_directories(dir / "data.dat" / "inside");
       }, false},
      {"data folder below a plain file", [](const fs::path& dir) {
         WriteAll(dir / "blocker", {1});
         engine::DataDirectory::SetOverride((dir / "blocker" / "sub").string());
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::ClearRecent();
    c.breakIt(dir_);
    MenueMain::gameData->gold = 777;
    EXPECT_FALSE(MenueMain::SaveData());
    EXPECT_TRUE(ErrorLogged("could not save the game"));
    EXPECT_FALSE(MenueMain::filestream.error.empty());
    // A failed save must not roll the record back; a later save can then still write the change.
    EXPECT_EQ(MenueMain::gameData->gold, 777);
    if (c.oldFileThere) {
      EXPECT_EQ(ReadAll(SaveFile()), before);
    }
  }
}

TEST_F(SaveFileTest, LoadFailsWithAReason) {
  EXPECT_FALSE(MenueMain::LoadData());
  EXPECT_NE(MenueMain::filestream.error.find("no file"), std::string::npos) << MenueMain::filestream.error;

  Data cut = savebytes::Build(savebytes::Layout{});
  // The end record is the single last byte, so this cut leaves all the data in place and removes
  // just the mark that the file is complete.
  cut.resize(cut.size() - 1);
  WriteAll(SaveFile(), cut);
  EXPECT_FALSE(MenueMain::LoadData());
  EXPECT_NE(MenueMain::filestream.error.find("before the end record"), std::string::npos) << MenueMain::filestream.error;
  EXPECT_TRUE(ErrorLogged("could not load the game"));
}

TEST_F(SaveFileTest, OnlyTheStartOfAnOversizedFileIsRead) {
  Data big = savebytes::Build(savebytes::Layout{});
  // The save ends long before the limit, and what follows its end record is ignored, so reading
  // just the first part of this file is enough to load it. The byte count below shows that reading
  // stopped at the limit.
  big.resize(MenueMain::kMaxSaveBytes * 3, 0xAB);
  WriteAll(SaveFile(), big);
  auto loaded = MenueMain::LoadData();
  ASSERT_TRUE(loaded) << MenueMain::filestream.error;
  EXPECT_EQ(MenueMain::filestream.bytes, MenueMain::kMaxSaveBytes);
}

TEST_F(SaveFileTest, GoodSaveIsLoadedAndFittedToTheCatalogue) {
  savebytes::Layout l;
  // Three flags against a catalogue of seven designs: the stored ones keep their places and four
  // zeros are added.
  l.designs = Data{1, 1, 0};
  l.gold = -50;
  l.selectedMaterilaIndex = 2;
  WriteAll(SaveFile(), savebytes::Build(l));
  auto d = MenueMain::LoadOrRecover(testsupport::Catalogue(7, 3));
  ASSERT_TRUE(d);
  // Compares pointers, not contents: the returned record and gameData have to be the same object,
  // or later changes to one would be missing from the other.
  EXPECT_EQ(d, MenueMain::gameData);
  EXPECT_FALSE(MenueMain::recoveredFromUnreadableSave);
  EXPECT_EQ(*d->buyedDesigns, (Assets::OwnedFlags{1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d->gold, -50);
  EXPECT_EQ(d->selectedMaterilaIndex, 2);
  // The fitted record is what the file now holds.
  EXPECT_EQ(*MenueMain::LoadData(), *d);
  EXPECT_TRUE(KeptFiles().empty());
}

// The first bad file starts like a save and stops after 200 of its 616 bytes; the second never
// looks like one. Each replaces the good file that the recovery before it wrote, and both may be
// set aside within one second, so their kept names must not clash.
TEST_F(SaveFileTest, UnreadableSaveIsKeptAndPlayStartsOver) {
  Data cut = savebytes::Build(savebytes::Layout{});
  cut.resize(200);
  const std::vector<Data> badFiles = {cut, {'n', 'o', 'p', 'e'}};
  for (std::size_t i = 0; i < badFiles.size(); ++i) {
    SCOPED_TRACE(i);
    WriteAll(SaveFile(), badFiles[i]);
    auto d = MenueMain::LoadOrRecover(testsupport::Catalogue(8, 3));
    ASSERT_TRUE(d);
    EXPECT_TRUE(MenueMain::recoveredFromUnreadableSave);
    EXPECT_FALSE(MenueMain::unreadableSaveReason.empty());
    EXPECT_EQ(*d, *MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3)));
    EXPECT_EQ(ReadAll(SaveFile()), savebytes::Build(savebytes::Layout{}));
    // Every bad file so far is still there, each under its own name.
    const auto kept = KeptFiles();
    ASSERT_EQ(kept.size(), i + 1);
    std::vector<Data> keptContents;
    for (const auto& k : kept) keptContents.push_back(ReadAll(k));
    // A directory lists its files in no fixed order, so the contents are searched for and not
    // compared by position.
    for (std::size_t j = 0; j <= i; ++j) {
      EXPECT_NE(std::find(keptContents.begin(), keptContents.end(), badFiles[j]), keptContents.end());
    }
  }
  EXPECT_NE(MenueMain::unreadableSaveReason.find("not a save file"), std::string::npos) << MenueMain::unreadableSaveReason;
}

// LoadOrRecover sets the recovery flag for a missing file as well, but there is nothing to set
// aside.
TEST_F(SaveFileTest, MissingSaveStartsOver) {
  auto d = MenueMain::LoadOrRecover(testsupport::Catalogue(8, 3));
  ASSERT_TRUE(d);
  EXPECT_TRUE(MenueMain::recoveredFromUnreadableSave);
  EXPECT_EQ(*d, *MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3)));
  EXPECT_TRUE(fs::exists(SaveFile()));
  EXPECT_TRUE(KeptFiles().empty());
}

// Reconcile fits a record to a catalogue of 3 designs and 2 backgrounds and returns whether it
// changed anything. It checks that a selection is in range, not that it is owned: in the first
// case background 1 is selected with its flag at 0, and stays. Flags beyond the catalogue are kept
// and do not count as a change.
TEST(Reconcile, MakesEveryStoredValueSafeToUse) {
  struct Case {
    const char* name;
    std::optional<Assets::OwnedFlags> designs, backgrounds;
    std::int32_t material, background;
    bool absentList;
    Assets::OwnedFlags wantDesigns, wantBackgrounds;
    std::int32_t wantMaterial, wantBackground;
    bool changed;
  };
  using F = Assets::OwnedFlags;
  const Case cases[] = {
      {"fits already", F{1, 0, 1}, F{1, 0}, 2, 1, false, F{1, 0, 1}, F{1, 0}, 2, 1, false},
      {"short flags grow with false", F{1, 1}, F{1}, 0, 0, false, F{1, 1, 0}, F{1, 0}, 0, 0, true},
      {"the free items are owned", F{0, 1}, F{0, 0}, 0, 0, false, F{1, 1, 0}, F{1, 0}, 0, 0, true},
      {"longer flags are kept", F{1, 0, 1, 1}, F{1, 1, 1}, 0, 0, false, F{1, 0, 1, 1}, F{1, 1, 1}, 0, 0, false},
      {"absent flags", std::nullopt, std::nullopt, 0, 0, false, F{1, 0, 0}, F{1, 0}, 0, 0, true},
      {"selection past the end", F{1, 0, 0}, F{1, 0}, 3, 2, false, F{1, 0, 0}, F{1, 0}, 0, 0, true},
      {"negative selection", F{1, 0, 0}, F{1, 0}, -1, std::numeric_limits<std::int32_t>::min(), false, F{1, 0, 0},
       F{1, 0}, 0, 0, true},
      {"absent effect list", F{1, 0, 0}, F{1, 0}, 0, 0, true, F{1, 0, 0}, F{1, 0}, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a complete record and overwrites just the fields of the case, so `changed`
    // depends on those alone.
    Assets::GameDatas d = *MenueMain::NewFirstRunRecord(testsupport::Catalogue(3, 2));
    d.buyedDesigns = c.designs;
    d.buyedBackgrounds = c.backgrounds;
    d.selectedMaterilaIndex = c.material;
    d.selectedBackgroundIndex = c.background;
    // Negative gold is an allowed value that Reconcile must leave as it is.
    d.gold = -123;
    if (c.absentList) d.activetedEffects.reset();
    EXPECT_EQ(MenueMain::Reconcile(d, testsupport::Catalogue(3, 2)), c.changed);
    EXPECT_EQ(d.buyedDesigns, c.wantDesigns);
    EXPECT_EQ(d.buyedBackgrounds, c.wantBackgrounds);
    EXPECT_EQ(d.selectedMaterilaIndex, c.wantMaterial);
    EXPECT_EQ(d.selectedBackgroundIndex, c.wantBackground);
    EXPECT_TRUE(d.activetedEffects);
    EXPECT_EQ(d.gold, -123);
  }
}

}  // namespace
