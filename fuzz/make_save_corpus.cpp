// Writes the save reader's seed files into the folder given as the argument:
// "valid-*" files load, "broken-*" files must be refused.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "persistence/MenueMain.h"
#include "persistence/NrbfFormatter.h"

namespace {

using Data = std::vector<std::uint8_t>;

const NrbfFormatter formatter;

// Returns d.size() when the text is absent, and callers use the result unchecked, so ask only for
// text the save is known to hold.
std::size_t Find(const Data& d, const std::string& text) {
  auto it = std::search(d.begin(), d.end(), text.begin(), text.end());
  return static_cast<std::size_t>(it - d.begin());
}

// Overwrites in place, low byte first: 0x7fffffff becomes ff ff ff 7f. Nothing after it shifts,
// and at + 3 must lie inside d.
void PutInt32(Data& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The folder must already exist: ofstream creates the file but not its directory, and a failed
// open comes back as false.
bool Write(const std::string& dir, const std::string& name, const Data& d) {
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
  return static_cast<bool>(out);
}

// A first-run record with this many designs and backgrounds.
Assets::GameDatas FirstRun(int designs, int backgrounds) {
  using Assets::GameDatas;
  const savedrecord::ItemKind kinds[] = {
      {&GameDatas::buyedDesigns, &GameDatas::selectedMaterilaIndex, designs},
      {&GameDatas::buyedBackgrounds, &GameDatas::selectedBackgroundIndex, backgrounds}};
  return *MenueMain::NewFirstRunRecord(kinds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<std::pair<std::string, Data>> files;

  Assets::GameDatas record = FirstRun(8, 3);
  const Data firstRun = formatter.Serialize(record);
  files.emplace_back("valid-first-run.dat", firstRun);

  // The same record is changed and serialized in turn, so each snapshot depends on the edits above
  // it.
  record.activetedEffects->Add("Morning");
  const Data morningOn = formatter.Serialize(record);
  files.emplace_back("valid-morning-on.dat", morningOn);

  record.activetedEffects->Remove("Morning");
  Data staleTail = formatter.Serialize(record);
  // Bytes of the longer save follow a complete shorter one; the reader has to stop at the record's
  // end and ignore them.
  staleTail.insert(staleTail.end(), morningOn.end() - 13, morningOn.end());
  files.emplace_back("valid-morning-off-stale-tail.dat", staleTail);

  files.emplace_back("valid-nothing-filled.dat", formatter.Serialize(Assets::GameDatas{}));

  Assets::GameDatas rich = FirstRun(40, 9);
  rich.gold = -5000;
  rich.hightScore = 123456;
  rich.selectedMaterilaIndex = 39;
  // A length of 130 no longer fits one 7-bit group, so its prefix takes two bytes, 0x82 0x01.
  rich.activetedEffects = Assets::StringList({"Morning", "Evening", std::string(130, 'z')}, 300, 77);
  files.emplace_back("valid-many-items.dat", formatter.Serialize(rich));

  {
    // Another game's library name: everything after it shifts.
    const std::string ours(NrbfFormatter::kLibraryName);
    const std::string other = "Other, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null";
    Data d = firstRun;
    const std::size_t at = Find(d, ours);
    d.erase(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + ours.size()));
    d.insert(d.begin() + static_cast<std::ptrdiff_t>(at), other.begin(), other.end());
    // The length prefix is the single byte before the name, which holds only below 128; here it
    // becomes 60.
    d[at - 1] = static_cast<std::uint8_t>(other.size());
    files.emplace_back("valid-other-library.dat", d);
  }

  files.emplace_back("broken-empty.dat", Data{});
  files.emplace_back("broken-text.dat", Data{'{', '"', 'g', 'o', 'l', 'd', '"', ':', '1', '}'});
  files.emplace_back("broken-cut-in-half.dat", Data(firstRun.begin(), firstRun.begin() + 300));
  files.emplace_back("broken-cut-before-end.dat", Data(morningOn.begin(), morningOn.end() - 1));
  {
    Data d = firstRun;
    // One type byte and two four-byte ids come first, so the major version starts at 1 + 4 + 4 =
    // 9.
    PutInt32(d, 9, 2);  // MajorVersion
    files.emplace_back("broken-version.dat", d);
  }
  {
    Data d = firstRun;
    // Offset 15 is the last of the name's 16 characters, so the length prefix stays right and only
    // the name is wrong.
    d[Find(d, "Assets.GameDatas") + 15] = 'x';
    files.emplace_back("broken-root-class.dat", d);
  }
  {
    Data d = firstRun;
    // The explicit size 5 keeps the zero bytes, where a plain literal would end after \x03. The
    // array's length follows these five bytes.
    const std::size_t array = Find(d, std::string("\x0f\x03\x00\x00\x00", 5));
    PutInt32(d, array + 5, 0x7fffffff);
    files.emplace_back("broken-huge-array.dat", d);
  }
  {
    Data d = firstRun;
    const std::size_t name = Find(d, "Assets.GameDatas") - 1;
    d.erase(d.begin() + static_cast<std::ptrdiff_t>(name));
    // Five 7-bit groups, lowest first: 28 one bits and then 7 << 28 give 2147483647. They replace
    // the one-byte prefix.
    const Data huge{0xff, 0xff, 0xff, 0xff, 0x07};
    d.insert(d.begin() + static_cast<std::ptrdiff_t>(name), huge.begin(), huge.end());
    files.emplace_back("broken-huge-string.dat", d);
  }
  {
    Data d = firstRun;
    const std::size_t ref = Find(d, std::string("\x09\x03\x00\x00\x00", 5));
    PutInt32(d, ref + 1, 99);
    files.emplace_back("broken-dangling-reference.dat", d);
    // The list already holds its own copy of d, so the same reference can be patched again.
    PutInt32(d, ref + 1, 1);
    files.emplace_back("broken-self-reference.dat", d);
  }

  bool ok = true;
  for (const auto& [name, bytes] : files) {
    const bool loads = formatter.Deserialize(bytes).record.has_value();
    // The name carries the expectation: rfind at position 0 matches only a leading "valid-".
    if (loads != (name.rfind("valid-", 0) == 0)) {
      std::fprintf(stderr, "%s does not behave as its name says\n", name.c_str());
      ok = false;
    }
    // Write stands first so that && cannot skip it: after a mismatch the remaining files are still
    // written, and the exit code is 1.
    ok = Write(dir, name, bytes) && ok;
  }
  return ok ? 0 : 1;
}
