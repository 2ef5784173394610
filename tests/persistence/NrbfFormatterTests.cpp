/*
 * Pins the save format down from both sides: the writer's output is compared byte for byte with
 * expected files, and the reader is given good, foreign, cut, extended and damaged ones.
 * FirstRunFile spells out one complete file by hand and so vouches for savebytes::Build, which the
 * other tests vary through a Layout. BrokenFiles feeds two tests, one on the error messages and
 * one on memory use. LaterDatas and its member table stand for a record with more fields and show
 * that old and new files load both ways.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "persistence/AllocationProbe.h"
#include "persistence/MenueMain.h"
#include "persistence/NrbfFormatter.h"
#include "persistence/SaveBytes.h"
#include "support/Catalogue.h"

namespace {

using savebytes::Bytes;
using savebytes::kList;
using savebytes::Layout;
using Data = std::vector<std::uint8_t>;

const NrbfFormatter kFormatter;

// Returns a copy, so a test can change its record without affecting another one.
Assets::GameDatas FirstRun() { return *MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3)); }

NrbfFormatter::Result Load(const Data& bytes) { return kFormatter.Deserialize(bytes); }

// The first-run file, record by record.
Data FirstRunFile() {
  Bytes b;
  b.U8({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  // The library gets id 2 here, and the class record below names that same id after its member
  // descriptions. The two have to agree.
  b.U8({12}).I32(2).Str("TowerGame, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  // The count 7 governs what follows: seven names, seven kind bytes and seven values, all in the
  // same order.
  b.U8({5}).I32(1).Str("Assets.GameDatas").I32(7);
  b.Str("buyedDesigns").Str("buyedBackgrounds").Str("hightScore").Str("gold");
  b.Str("selectedMaterilaIndex").Str("selectedBackgroundIndex").Str("activetedEffects");
  b.U8({7, 7, 0, 0, 0, 0, 3});
  b.U8({1, 1, 8, 8, 8, 8}).Str(kList);
  b.I32(2);
  // The two arrays and the list are not stored in place. The record refers to objects 3, 4 and 5,
  // which follow it in that order; between the references stand the four numbers, with gold as
  // 100.
  b.U8({9}).I32(3).U8({9}).I32(4).I32(0).I32(100).I32(0).I32(0).U8({9}).I32(5);
  b.U8({15}).I32(3).I32(8).U8({1}).U8({1, 0, 0, 0, 0, 0, 0, 0});
  b.U8({15}).I32(4).I32(3).U8({1}).U8({1, 0, 0});
  b.U8({4}).I32(5).Str(kList).I32(3).Str("_items").Str("_size").Str("_version").U8({6, 0, 0}).U8({8, 8});
  // The list in turn refers to its slot array as object 6, and then gives its size and version,
  // both 0 for a new list.
  b.U8({9}).I32(6).I32(0).I32(0);
  b.U8({17}).I32(6).I32(0);
  b.U8({11});
  return b.v;
}

TEST(SaveFormat, FirstRunRecordIsWrittenByteForByte) {
  const Data expected = FirstRunFile();
  EXPECT_EQ(expected.size(), 616u);
  EXPECT_EQ(kFormatter.Serialize(FirstRun()), expected);
  // The builder the other tests use agrees with the spelled-out file.
  EXPECT_EQ(savebytes::Build(Layout{}), expected);
}

TEST(SaveFormat, SwitchingMorningOnAndOffChangesOnlyTheList) {
  Assets::GameDatas d = FirstRun();
  const Data before = kFormatter.Serialize(d);

  d.activetedEffects->Add("Morning");
  Layout on;
  on.size = 1;
  on.version = 1;
  on.capacity = 4;
  // Capacity 4 with one name leaves three empty slots, written as one run. The name takes 13 bytes
  // and the run 2, which gives the 15 bytes of growth checked below.
  on.slots = Bytes{}.Add(savebytes::Name(7, "Morning")).U8({13, 3}).v;
  const Data onBytes = kFormatter.Serialize(d);
  EXPECT_EQ(onBytes, savebytes::Build(on));
  EXPECT_EQ(onBytes.size(), before.size() + 15);

  d.activetedEffects->Remove("Morning");
  Layout off;
  off.version = 2;
  off.capacity = 4;
  // Removing the name keeps the four slots, now one run of 4. The run is 2 bytes long either way,
  // so the file shrinks by just the 13 bytes of the name.
  off.slots = {13, 4};
  const Data offBytes = kFormatter.Serialize(d);
  EXPECT_EQ(offBytes, savebytes::Build(off));
  EXPECT_EQ(offBytes.size() + 13, onBytes.size());

  // A file written over in place keeps the old tail after the end record.
  Data stale = offBytes;
  // Brings the shorter file back to the length of the longer one, with the last 13 bytes of the
  // old file left at its end.
  stale.insert(stale.end(), onBytes.end() - 13, onBytes.end());
  auto loaded = Load(stale);
  ASSERT_TRUE(loaded.record) << loaded.error;
  EXPECT_EQ(loaded.record->activetedEffects->Size(), 0);
  EXPECT_EQ(loaded.record->activetedEffects->Capacity(), 4);
  EXPECT_EQ(loaded.record->activetedEffects->Version(), 2);
  EXPECT_EQ(*loaded.record, d);
}

// Each run of empty slots takes its shortest form.
TEST(SaveFormat, EmptySlotRunsUseTheShortestRecord) {
  struct Case {
    std::int32_t capacity;
    Data tail;  // after the one name
  };
  // One slot holds the name, so a capacity of c leaves c - 1 empty. A single empty slot is the
  // byte 10, runs of 2 to 255 take two bytes, and from 256 on the count needs four bytes after a
  // 14. Capacities 256 and 257 sit on either side of that border.
  const std::vector<Case> cases = {
      {1, {}},
      {2, {10}},
      {3, {13, 2}},
      {256, {13, 255}},
      {257, Bytes{}.U8({14}).I32(256).v},
      {std::numeric_limits<std::int32_t>::max(), Bytes{}.U8({14}).I32(0x7ffffffe).v},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    Assets::GameDatas d = FirstRun();
    d.activetedEffects = Assets::StringList({"Morning"}, c.capacity, 5);
    Layout l;
    l.size = 1;
    l.version = 5;
    l.capacity = c.capacity;
    l.slots = Bytes{}.Add(savebytes::Name(7, "Morning")).Add(c.tail).v;
    const Data bytes = kFormatter.Serialize(d);
    EXPECT_EQ(bytes, savebytes::Build(l));
    auto back = Load(bytes);
    ASSERT_TRUE(back.record) << back.error;
    EXPECT_EQ(*back.record, d);
  }
}

TEST(SaveFormat, RecordsSurviveARoundTrip) {
  std::vector<Assets::GameDatas> cases;
  // Absent arrays and an absent list have to come back absent. An empty array in their place would
  // make the records unequal.
  cases.push_back(Assets::GameDatas{});  // nobody filled it: gold -10, nothing present
  cases.push_back(FirstRun());
  Assets::GameDatas rich = FirstRun();
  rich.buyedDesigns = Assets::OwnedFlags(300, 1);
  // Present but empty, which must stay distinct from the absent arrays of the first case.
  rich.buyedBackgrounds = Assets::OwnedFlags{};
  rich.hightScore = std::numeric_limits<std::int32_t>::max();
  // The ends of the 32-bit range and the negative index further down show that the format stores
  // numbers as they are; judging them is not its job.
  rich.gold = std::numeric_limits<std::int32_t>::min();
  rich.selectedMaterilaIndex = -7;
  rich.selectedBackgroundIndex = 123456;
  // Names whose length prefixes take 1, 2 and 3 bytes.
  rich.activetedEffects = Assets::StringList({"Morning", std::string(128, 'x'), std::string(20000, 'y'), "", "Ünïcode"},
                                             8, -3);
  cases.push_back(rich);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto back = Load(kFormatter.Serialize(cases[i]));
    ASSERT_TRUE(back.record) << back.error;
    EXPECT_EQ(*back.record, cases[i]);
  }
}

TEST(SaveFormat, ReaderIsNotTiedToOurLibraryOrWhatFollowsTheEnd) {
  Layout other;
  // The writer always puts in its own library name, so only a built file can show that the reader
  // accepts another one.
  other.library = "SomeOtherGame, Version=9.9.9.9, Culture=neutral, PublicKeyToken=null";
  other.gold = 4321;
  auto a = Load(savebytes::Build(other));
  ASSERT_TRUE(a.record) << a.error;
  EXPECT_EQ(a.record->gold, 4321);

  Data withTail = savebytes::Build(Layout{});
  for (int i = 0; i < 50; ++i) withTail.push_back(static_cast<std::uint8_t>(i * 37));
  auto b = Load(withTail);
  ASSERT_TRUE(b.record) << b.error;
  EXPECT_EQ(*b.record, FirstRun());
}

TEST(SaveFormat, EveryCutBeforeTheEndRecordFails) {
  Layout l;
  l.size = 1;
  l.version = 1;
  l.capacity = 4;
  l.slots = Bytes{}.Add(savebytes::Name(7, "Morning")).U8({13, 3}).v;
  const Data full = savebytes::Build(l);
  // The whole file has to load first, or the cuts below could all fail for some reason other than
  // being cut.
  ASSERT_TRUE(Load(full).record);
  // Tries each length from 0 to one byte short of the full file. The last cut lacks just the end
  // record, and even that must be refused.
  for (std::size_t n = 0; n < full.size(); ++n) {
    auto r = Load(Data(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_FALSE(r.record) << n;
    EXPECT_FALSE(r.error.empty()) << n;
  }
}

// The record as a later version might have it: two members appended, one
// that refers to an object of its own and one bare number.
struct LaterDatas : Assets::GameDatas {
  savedrecord::Flags buyedLights;
  // The default 3 differs from the 2 that the test writes, so a value read from a file can be told
  // from one left alone.
  std::int32_t lightIndex = 3;
};

// Built at start-up: clang cannot switch a variant's member in a constant expression.
const auto kLaterMembers = [] {
  std::array<savedrecord::Member<LaterDatas>, savedrecord::kGameDatasMembers.size() + 2> rows{};
  for (std::size_t i = 0; i < savedrecord::kGameDatasMembers.size(); ++i) {
    const auto& m = savedrecord::kGameDatasMembers[i];
    rows[i].name = m.name;
    // A pointer to a member of the base class converts to one of the derived class, so the
    // existing rows are carried over field by field. visit is needed because each row may hold a
    // different member type.
    std::visit([&](auto field) { rows[i].field = field; }, m.field);
  }
  // The last value marks the row as not required, which is what lets files without these members
  // load. New rows go after the existing ones, because the order of the table is the order in the
  // file.
  rows[rows.size() - 2] = {"buyedLights", &LaterDatas::buyedLights, false};
  rows[rows.size() - 1] = {"lightIndex", &LaterDatas::lightIndex, false};
  return rows;
}();

TEST(SaveFormat, AppendedMembersAndOlderFilesLoadBothWays) {
  LaterDatas later;
  // Assigns just the base part; the two appended fields keep their own values until they are set
  // below.
  static_cast<Assets::GameDatas&>(later) = FirstRun();
  later.activetedEffects->Add("Morning");
  later.buyedLights = Assets::OwnedFlags{1, 0, 1};
  later.lightIndex = 2;
  const Data laterFile = kFormatter.Serialize(later, kLaterMembers);

  // The later program reads its own file back.
  auto back = kFormatter.Deserialize(laterFile, kLaterMembers);
  ASSERT_TRUE(back.record) << back.error;
  EXPECT_EQ(static_cast<const Assets::GameDatas&>(*back.record), static_cast<const Assets::GameDatas&>(later));
  EXPECT_EQ(back.record->buyedLights, later.buyedLights);
  EXPECT_EQ(back.record->lightIndex, 2);

  // The appended array takes the id after the list; the list's slots and names move on by one.
  const Data lights = Bytes{}.U8({15}).I32(6).I32(3).U8({1}).U8({1, 0, 1}).v;
  EXPECT_NE(std::search(laterFile.begin(), laterFile.end(), lights.begin(), lights.end()), laterFile.end());
  // Without the appended array this name has id 7, as in the other tests. The array takes 6, so
  // the slots become 7 and the name 8.
  const Data name = savebytes::Name(8, "Morning");
  EXPECT_NE(std::search(laterFile.begin(), laterFile.end(), name.begin(), name.end()), laterFile.end());

  // Today's program reads the later file and passes over what it does not know.
  auto today = Load(laterFile);
  // The unknown array is still an object that must be read in full to reach what follows it, even
  // though no field receives it.
  ASSERT_TRUE(today.record) << today.error;
  EXPECT_EQ(*today.record, static_cast<const Assets::GameDatas&>(later));

  // The later program reads today's file; the appended fields keep their defaults.
  auto older = kFormatter.Deserialize(savebytes::Build(Layout{}), kLaterMembers);
  ASSERT_TRUE(older.record) << older.error;
  EXPECT_EQ(static_cast<const Assets::GameDatas&>(*older.record), FirstRun());
  EXPECT_FALSE(older.record->buyedLights);
  EXPECT_EQ(older.record->lightIndex, 3);

  // A member every file holds stays required.
  Data noGold = savebytes::Build(Layout{});
  // The search text includes the length prefix, so it matches the member name as a whole and not
  // letters inside a longer string.
  const Data goldName = Bytes{}.Str("gold").v;
  auto at = std::search(noGold.begin(), noGold.end(), goldName.begin(), goldName.end());
  ASSERT_NE(at, noGold.end());
  // Index 0 is the length prefix and index 1 the first letter. The length stays right, so the file
  // is well formed and fails solely because names are compared with case.
  at[1] = 'G';
  auto missing = Load(noGold);
  EXPECT_FALSE(missing.record);
  EXPECT_NE(missing.error.find("has no member 'gold'"), std::string::npos) << missing.error;
}

struct BrokenCase {
  const char* name;
  Data bytes;
  const char* error;  // a part of the message
};

// Each case pairs damaged bytes with a part of the message it must cause. The bytes are otherwise
// in order up to the damage, so that the intended check is the one that fires and not an earlier
// one.
std::vector<BrokenCase> BrokenFiles() {
  std::vector<BrokenCase> cases;
  auto layout = [](auto change) {
    Layout l;
    change(l);
    return savebytes::Build(l);
  };
  cases.push_back({"empty", {}, "empty"});
  cases.push_back({"text file", {'h', 'e', 'l', 'l', 'o'}, "not a save file"});
  cases.push_back({"version 2.0", Bytes{}.U8({0}).I32(1).I32(-1).I32(2).I32(0).U8({11}).v, "version 2.0"});
  cases.push_back({"other root class", layout([](Layout& l) { l.rootClass = "Assets.Something"; }),
                   "class 'Assets.Something' instead of class 'Assets.GameDatas'"});
  cases.push_back({"root id missing", [] {
                     Data d = savebytes::Build(Layout{});
                     // The root id starts at byte 1 with its lowest byte first, so 1 becomes 42,
                     // an id that no object in the file has.
                     d[1] = 42;  // RootId
                     return d;
                   }(), "root object 42"});
  cases.push_back({"root is a string", Bytes{}.Header(1).U8({6}).I32(1).Str("hi").U8({11}).v, "a string instead"});
  // Finds the first reference to object `from` and changes the lowest byte of its id. The
  // reference must exist and `to` must fit in one byte. redirect(3, 1) makes the designs member
  // point at the record itself, which exists but is of the wrong kind.
  auto redirect = [](std::int32_t from, std::int32_t to) {
    Data d = savebytes::Build(Layout{});
    const Data ref = Bytes{}.U8({9}).I32(from).v;
    auto it = std::search(d.begin(), d.end(), ref.begin(), ref.end());
    it[1] = static_cast<std::uint8_t>(to);
    return d;
  };
  cases.push_back({"flags refer to the record itself", redirect(3, 1), "member 'buyedDesigns' is not an array of booleans"});
  cases.push_back({"effects refer to a flag array", redirect(5, 4), "member 'activetedEffects' is not a list of strings"});
  cases.push_back({"effect slot within size is empty", layout([](Layout& l) {
                     l.size = 1;
                     l.capacity = 4;
                     l.slots = {13, 4};
                   }), "slot 0 of the effect list is empty"});
  cases.push_back({"size beyond capacity", layout([](Layout& l) {
                     l.size = 5;
                     l.capacity = 4;
                     l.slots = {13, 4};
                   }), "5 names in 4 slots"});
  cases.push_back({"negative size", layout([](Layout& l) { l.size = -1; }), "-1 names"});
  cases.push_back({"run of empty slots too long", layout([](Layout& l) {
                     l.capacity = 4;
                     l.slots = {13, 5};
                   }), "run of 5 empty slots does not fit the 4"});
  cases.push_back({"run of zero empty slots", layout([](Layout& l) {
                     l.capacity = 4;
                     // The run of 4 after the empty one fills the array exactly, so the run of 0
                     // is the only thing wrong. Accepting such runs would let a file go on without
                     // filling any slot.
                     l.slots = {13, 0, 13, 4};
                   }), "run of 0 empty slots"});
  cases.push_back({"dangling reference", layout([](Layout& l) {
                     l.size = 1;
                     l.capacity = 1;
                     l.slots = Bytes{}.U8({9}).I32(99).v;
                   }), "reference to object 99"});
  cases.push_back({"slot refers to the record itself", layout([](Layout& l) {
                     l.size = 1;
                     l.capacity = 1;
                     l.slots = Bytes{}.U8({9}).I32(1).v;
                   }), "slot 0 of the effect list is not a string"});
  cases.push_back({"duplicate object id", layout([](Layout& l) {
                     l.capacity = 1;
                     // Id 3 already belongs to the array of designs, so the name defines the same
                     // object a second time.
                     l.slots = savebytes::Name(3, "Morning");
                   }), "object 3 is defined twice"});
  cases.push_back({"undefined library", [] {
                     Data d = savebytes::Build(Layout{});
                     // The header takes 17 bytes and the library record starts with its type at
                     // index 17, so its id begins at index 18.
                     d[18] = 7;  // LibraryId 7, while the record names library 2
                     return d;
                   }(), "names library 2, which is not defined"});
  cases.push_back({"unknown record type", Bytes{}.Header(1).U8({0x20}).v, "record type 32"});
  // The declared length is the largest 32-bit number, while ten bytes follow. The reader has to
  // compare the two before it reserves anything.
  cases.push_back({"huge primitive array", Bytes{}.Header(1).U8({15}).I32(3).I32(0x7fffffff).U8({1}).U8({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).v,
                   "declares 2147483647 elements, but only 10 bytes are left"});
  cases.push_back({"negative array length", Bytes{}.Header(1).U8({17}).I32(3).I32(-1).U8({11}).v, "negative length"});
  // Each prefix byte carries 7 bits, lowest first: four times 0x7f and a final 7 give 2147483647.
  // The next case has 0x7f as its fifth byte, which sets bits beyond the 31 allowed.
  cases.push_back({"huge string length", Bytes{}.Header(1).U8({6}).I32(3).U8({0xff, 0xff, 0xff, 0xff, 0x07}).U8({'a'}).v,
                   "is 2147483647 bytes, but only 1 are left"});
  cases.push_back({"length prefix beyond 31 bits", Bytes{}.Header(1).U8({6}).I32(3).U8({0xff, 0xff, 0xff, 0xff, 0x7f}).v,
                   "does not fit 31 bits"});
  cases.push_back({"huge member count", Bytes{}.Header(1).U8({4}).I32(1).Str("C").I32(0x7fffffff).U8({0, 0, 0}).v,
                   "declares 2147483647 members"});
  cases.push_back({"member value of a wrong record", Bytes{}.Header(1).U8({4}).I32(1).Str("C").I32(1).Str("m").U8({2}).U8({12}).v,
                   "cannot be the value of member 'm'"});
  cases.push_back({"reference at the top level", Bytes{}.Header(1).U8({9}).I32(1).U8({11}).v, "top level"});
  // A class whose one member holds another object of the same class, inline, far too deep.
  Bytes deep;
  deep.Header(1).U8({4}).I32(1).Str("Node").I32(1).Str("next").U8({2});
  // Every object is the value of the previous one's "next" member, so the ids 2 to 101 lie 100
  // levels deep. A reader that calls itself for each level needs a limit to keep its stack within
  // bounds.
  for (int i = 0; i < 100; ++i) deep.U8({1}).I32(2 + i).I32(1);
  cases.push_back({"nesting too deep", deep.v, "nested too deeply"});
  return cases;
}

TEST(SaveFormat, BrokenFilesFailWithAReason) {
  for (const BrokenCase& c : BrokenFiles()) {
    SCOPED_TRACE(c.name);
    auto r = Load(c.bytes);
    EXPECT_FALSE(r.record);
    // Looks for a part of the message, so its other wording can change without breaking the test.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(SaveFormat, HostileLengthsCostNoMemory) {
  // A list claiming two billion slots, all empty, is five bytes of file.
  Layout huge;
  huge.capacity = 0x7fffffff;
  huge.slots = Bytes{}.U8({14}).I32(0x7fffffff).v;
  Layout claimsNames = huge;
  // Claims as many names as slots while every slot is empty. The reader has to fail on the first
  // slot and must not make room for the names beforehand.
  claimsNames.size = 0x7fffffff;
  std::vector<Data> inputs = {savebytes::Build(huge), savebytes::Build(claimsNames)};
  for (const BrokenCase& c : BrokenFiles()) inputs.push_back(c.bytes);
  for (const Data& in : inputs) {
    // Made anew for each input and before the load, so the largest allocation it reports belongs
    // to that input alone.
    AllocationProbe probe;
    auto r = Load(in);
    EXPECT_LT(probe.Largest(), 64u * 1024) << r.error;
  }
  // The first input is a valid file: an effect list with no names and a huge capacity. The
  // capacity has to survive as a plain number, without storage for that many slots.
  auto r = Load(inputs[0]);
  ASSERT_TRUE(r.record) << r.error;
  EXPECT_EQ(r.record->activetedEffects->Capacity(), 0x7fffffff);
}

}  // namespace
