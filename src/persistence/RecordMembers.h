// The members of the saved record, in the order the save file lists them.
// The writer, the reader and the tests' byte builder all walk this one table.
//
// Adding a member:
// - append its row at the end of the table; never reorder, rename or retype a
//   row, since files already written list the members by name, in this order;
// - mark it `inEveryFile = false`, so that files written before it existed
//   keep loading: the reader leaves the field at the value the record's
//   constructor gives it;
// - its field's type must be one of the three kinds `Member::field` holds;
// - a first-run value other than the constructor's goes in
//   MenueMain::NewFirstRunRecord, and the first-run file the tests spell out
//   byte for byte grows by the member: that change to the bytes is on purpose.
// A file that holds members this table does not know (written by a newer
// program) loads too: the reader skips them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "persistence/GameDatas.h"

namespace savedrecord {

using Flags = std::optional<Assets::OwnedFlags>;    // array of booleans
using Effects = std::optional<Assets::StringList>;  // list of strings

template <class Record>
struct Member {
  std::string_view name;
  std::variant<Flags Record::*, std::int32_t Record::*, Effects Record::*> field;
  // False for members added after the first release: older files lack them.
  bool inEveryFile = true;
};

inline constexpr auto kGameDatasMembers = std::to_array<Member<Assets::GameDatas>>({
    {"buyedDesigns", &Assets::GameDatas::buyedDesigns},
    {"buyedBackgrounds", &Assets::GameDatas::buyedBackgrounds},
    {"hightScore", &Assets::GameDatas::hightScore},
    {"gold", &Assets::GameDatas::gold},
    {"selectedMaterilaIndex", &Assets::GameDatas::selectedMaterilaIndex},
    {"selectedBackgroundIndex", &Assets::GameDatas::selectedBackgroundIndex},
    {"activetedEffects", &Assets::GameDatas::activetedEffects},
});

// One kind of item the shop sells, as the record keeps it: an owned flag per
// item and the index of the selected item, with how many items the shop
// offers. The lobby's table of kinds (lobby/ShopKinds) names them; the
// first-run record and the fitting of a loaded one walk whatever it gives.
struct ItemKind {
  Flags Assets::GameDatas::*owned;
  std::int32_t Assets::GameDatas::*selected;
  int count;
};

// A member bound to the fields of one record, which the format code reads or
// fills without knowing the record's type.
template <bool Const>
struct Bound {
  template <class T>
  using Ptr = std::conditional_t<Const, const T*, T*>;
  std::string_view name;
  std::variant<Ptr<Flags>, Ptr<std::int32_t>, Ptr<Effects>> field;
  bool inEveryFile = true;
};

template <class R, class Record, std::size_t N>
std::vector<Bound<std::is_const_v<R>>> Bind(R& record, const std::array<Member<Record>, N>& members) {
  std::vector<Bound<std::is_const_v<R>>> out;
  out.reserve(members.size());
  for (const Member<Record>& m : members) {
    Bound<std::is_const_v<R>> b;
    b.name = m.name;
    b.inEveryFile = m.inEveryFile;
    std::visit([&](auto field) { b.field = &(record.*field); }, m.field);
    out.push_back(b);
  }
  return out;
}

}  // namespace savedrecord
