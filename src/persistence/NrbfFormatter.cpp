#include "persistence/NrbfFormatter.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace {

// Record type bytes.
enum Rec : std::uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibrary = 12,
  kNullMultiple256 = 13,
  kNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleString = 17,
};

// How a class member's value is laid out.
enum BinaryType : std::uint8_t {
  kBtPrimitive = 0,
  kBtString = 1,
  kBtObject = 2,
  kBtSystemClass = 3,
  kBtClass = 4,
  kBtObjectArray = 5,
  kBtStringArray = 6,
  kBtPrimitiveArray = 7,
};

enum Prim : std::uint8_t { kBoolean = 1, kInt32 = 8 };

// Width of a fixed-size primitive, 0 for types we do not read (char, decimal,
// string, null and unknown codes).
std::size_t PrimitiveWidth(std::uint8_t type) {
  switch (type) {
    case 1: case 2: case 10: return 1;             // Boolean, Byte, SByte
    case 7: case 14: return 2;                     // Int16, UInt16
    case 8: case 11: case 15: return 4;            // Int32, Single, UInt32
    case 6: case 9: case 12: case 13: case 16: return 8;  // Double, Int64, TimeSpan, DateTime, UInt64
    default: return 0;
  }
}

// ---- writing ----

class Writer {
 public:
  void Byte(std::uint8_t b) { out_.push_back(b); }
  void Int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void String(std::string_view s) {
    if (s.size() > 0x7fffffffu) throw std::length_error("string too long for a save file");
    auto n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // A run of empty slots in its shortest form.
  void NullRun(std::int64_t count) {
    if (count == 1) {
      Byte(kObjectNull);
    } else if (count < 256) {
      Byte(kNullMultiple256);
      Byte(static_cast<std::uint8_t>(count));
    } else {
      Byte(kNullMultiple);
      Int32(static_cast<std::int32_t>(count));
    }
  }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// ---- reading ----

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MemberType {
  std::uint8_t binaryType = 0;
  std::uint8_t primitive = 0;  // for primitives and primitive arrays
};

struct ClassInfo {
  std::string name;
  std::vector<std::string> memberNames;
  std::vector<MemberType> types;
};

struct Value {
  enum Kind { kNull, kRef, kPrimitive } kind = kNull;
  std::int32_t ref = 0;
  std::uint8_t primitive = 0;
  std::uint64_t raw = 0;  // little-endian bits of the primitive
};

struct Object {
  enum Kind { kClass, kString, kPrimitiveArray, kStringArray } kind = kClass;
  std::shared_ptr<const ClassInfo> cls;
  std::vector<Value> members;
  std::string text;
  std::uint8_t primitive = 0;
  std::vector<std::uint8_t> data;  // primitive array elements, raw
  std::int32_t length = 0;          // string array slots
  std::vector<std::pair<std::int32_t, Value>> slots;  // non-empty string array slots only
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void Read(const std::vector<savedrecord::Bound<false>>& members) {
    ReadHeader();
    for (;;) {
      const std::size_t at = pos_;
      if (Left() == 0) Fail(at, "the data ends before the end record");
      const std::uint8_t type = Byte();
      if (type == kMessageEnd) break;  // whatever follows is not ours to read
      if (type == kLibrary) {
        ReadLibrary();
      } else if (IsObjectRecord(type)) {
        ReadObject(type, at, 0);
      } else {
        Fail(at, "record type " + std::to_string(type) + " is not expected at the top level");
      }
    }
    for (const auto& [id, at] : refs_) {
      if (!objects_.count(id)) Fail(at, "reference to object " + std::to_string(id) + ", which the data does not hold");
    }
    FillRecord(members);
  }

 private:
  static bool IsObjectRecord(std::uint8_t t) {
    return t == kClassWithId || t == kSystemClassWithMembersAndTypes || t == kClassWithMembersAndTypes ||
           t == kObjectString || t == kArraySinglePrimitive || t == kArraySingleString;
  }

  [[noreturn]] static void Fail(std::size_t at, const std::string& what) {
    throw ParseError("at byte " + std::to_string(at) + ": " + what);
  }
  [[noreturn]] static void Fail(const std::string& what) { throw ParseError(what); }

  std::size_t Left() const { return bytes_.size() - pos_; }

  void Need(std::size_t n, const char* what) {
    if (Left() < n) {
      Fail(pos_, std::string("the data is cut off in ") + what + " (" + std::to_string(n) + " bytes needed, " +
                     std::to_string(Left()) + " left)");
    }
  }

  std::uint8_t Byte(const char* what = "a record type") {
    Need(1, what);
    return bytes_[pos_++];
  }

  std::uint64_t Raw(std::size_t width, const char* what) {
    Need(width, what);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += width;
    return v;
  }

  std::int32_t Int32(const char* what) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Raw(4, what))); }

  std::string String(const char* what) {
    const std::size_t at = pos_;
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      const std::uint8_t b = Byte(what);
      if (i == 4 && b > 0x07) Fail(at, std::string("the length of ") + what + " does not fit 31 bits");
      length |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (length > Left()) {
      Fail(at, std::string("the length of ") + what + " is " + std::to_string(length) + " bytes, but only " +
                   std::to_string(Left()) + " are left");
    }
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
  }

  void ReadHeader() {
    if (bytes_.empty()) Fail("the data is empty");
    if (bytes_[0] != kHeader) {
      Fail(0, "this is not a save file: it starts with record type " + std::to_string(bytes_[0]) +
                  " instead of the header");
    }
    pos_ = 1;
    rootId_ = Int32("the header");
    Int32("the header");  // header id, not used
    const std::int32_t major = Int32("the header");
    const std::int32_t minor = Int32("the header");
    if (major != 1 || minor != 0) {
      Fail(9, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
  }

  void ReadLibrary() {
    const std::size_t at = pos_;
    const std::int32_t id = Int32("a library record");
    std::string name = String("a library name");
    if (!libraries_.emplace(id, std::move(name)).second) Fail(at, "library " + std::to_string(id) + " is defined twice");
  }

  void AddObject(std::int32_t id, std::size_t at, Object obj) {
    if (objects_.size() >= NrbfFormatter::kMaxObjects) Fail(at, "too many objects");
    if (!objects_.emplace(id, std::move(obj)).second) Fail(at, "object " + std::to_string(id) + " is defined twice");
  }

  // Reads the object record whose type byte (at offset `at`) is already consumed; returns its id.
  std::int32_t ReadObject(std::uint8_t type, std::size_t at, int depth) {
    if (depth > NrbfFormatter::kMaxNesting) Fail(at, "objects are nested too deeply");
    switch (type) {
      case kClassWithMembersAndTypes:
      case kSystemClassWithMembersAndTypes:
        return ReadClass(type == kClassWithMembersAndTypes, at, depth);
      case kClassWithId: {
        const std::int32_t id = Int32("a class record");
        const std::int32_t metadataId = Int32("a class record");
        auto it = classes_.find(metadataId);
        if (it == classes_.end()) {
          Fail(at, "class record " + std::to_string(id) + " reuses the layout of object " + std::to_string(metadataId) +
                       ", which is not an earlier class record");
        }
        return ReadClassValues(id, it->second, at, depth);
      }
      case kObjectString: {
        const std::int32_t id = Int32("a string record");
        Object obj;
        obj.kind = Object::kString;
        obj.text = String("a string value");
        AddObject(id, at, std::move(obj));
        return id;
      }
      case kArraySinglePrimitive:
        return ReadPrimitiveArray(at);
      case kArraySingleString:
        return ReadStringArray(at, depth);
      default:
        Fail(at, "record type " + std::to_string(type) + " is not supported");
    }
  }

  std::int32_t ReadClass(bool withLibrary, std::size_t at, int depth) {
    const std::int32_t id = Int32("a class record");
    auto info = std::make_shared<ClassInfo>();
    info->name = String("a class name");
    const std::size_t countAt = pos_;
    const std::int32_t count = Int32("a member count");
    // Each member takes at least a name byte and a type byte.
    if (count < 0 || static_cast<std::size_t>(count) > NrbfFormatter::kMaxMembers ||
        static_cast<std::size_t>(count) * 2 > Left()) {
      Fail(countAt, "class '" + info->name + "' declares " + std::to_string(count) + " members, with " +
                        std::to_string(Left()) + " bytes left");
    }
    info->memberNames.reserve(static_cast<std::size_t>(count));
    std::set<std::string_view> seen;
    for (std::int32_t i = 0; i < count; ++i) info->memberNames.push_back(String("a member name"));
    for (const auto& name : info->memberNames) {
      if (!seen.insert(name).second) Fail(countAt, "class '" + info->name + "' has member '" + name + "' twice");
    }
    info->types.resize(static_cast<std::size_t>(count));
    for (auto& t : info->types) {
      const std::size_t typeAt = pos_;
      t.binaryType = Byte("the member types");
      if (t.binaryType > kBtPrimitiveArray) Fail(typeAt, "member type " + std::to_string(t.binaryType) + " is unknown");
    }
    for (auto& t : info->types) {
      const std::size_t infoAt = pos_;
      switch (t.binaryType) {
        case kBtPrimitive:
        case kBtPrimitiveArray:
          t.primitive = Byte("the member type details");
          if (PrimitiveWidth(t.primitive) == 0) {
            Fail(infoAt, "primitive type " + std::to_string(t.primitive) + " is not supported");
          }
          break;
        case kBtSystemClass:
          String("a member class name");
          break;
        case kBtClass: {
          String("a member class name");
          const std::int32_t lib = Int32("a member class library");
          if (!libraries_.count(lib)) Fail(infoAt, "member class names library " + std::to_string(lib) + ", which is not defined");
          break;
        }
        default:
          break;
      }
    }
    if (withLibrary) {
      const std::size_t libAt = pos_;
      const std::int32_t lib = Int32("a class library id");
      if (!libraries_.count(lib)) {
        Fail(libAt, "class '" + info->name + "' names library " + std::to_string(lib) + ", which is not defined");
      }
    }
    if (!classes_.emplace(id, info).second) Fail(at, "object " + std::to_string(id) + " is defined twice");
    return ReadClassValues(id, std::move(info), at, depth);
  }

  std::int32_t ReadClassValues(std::int32_t id, std::shared_ptr<const ClassInfo> info, std::size_t at, int depth) {
    Object obj;
    obj.kind = Object::kClass;
    obj.members.reserve(info->types.size());
    for (std::size_t i = 0; i < info->types.size(); ++i) {
      obj.members.push_back(ReadMemberValue(info->types[i], info->memberNames[i], depth));
    }
    obj.cls = std::move(info);
    AddObject(id, at, std::move(obj));
    return id;
  }

  Value ReadMemberValue(const MemberType& type, const std::string& name, int depth) {
    Value v;
    if (type.binaryType == kBtPrimitive) {
      v.kind = Value::kPrimitive;
      v.primitive = type.primitive;
      v.raw = Raw(PrimitiveWidth(type.primitive), "a member value");
      return v;
    }
    const std::size_t at = pos_;
    const std::uint8_t rec = Byte("a member value");
    if (rec == kObjectNull) return v;
    if (rec == kMemberReference) {
      v.kind = Value::kRef;
      v.ref = Int32("a reference");
      refs_.emplace_back(v.ref, at);
      return v;
    }
    if (!IsObjectRecord(rec)) {
      Fail(at, "record type " + std::to_string(rec) + " cannot be the value of member '" + name + "'");
    }
    v.kind = Value::kRef;
    v.ref = ReadObject(rec, at, depth + 1);
    return v;
  }

  std::int32_t ReadPrimitiveArray(std::size_t at) {
    const std::int32_t id = Int32("an array record");
    const std::int32_t length = Int32("an array length");
    const std::size_t typeAt = pos_;
    const std::uint8_t prim = Byte("an array element type");
    const std::size_t width = PrimitiveWidth(prim);
    if (width == 0) Fail(typeAt, "array element type " + std::to_string(prim) + " is not supported");
    if (length < 0 || static_cast<std::size_t>(length) > Left() / width) {
      Fail(at, "array " + std::to_string(id) + " declares " + std::to_string(length) + " elements, but only " +
                   std::to_string(Left()) + " bytes are left");
    }
    Object obj;
    obj.kind = Object::kPrimitiveArray;
    obj.primitive = prim;
    const std::size_t n = static_cast<std::size_t>(length) * width;
    obj.data.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    AddObject(id, at, std::move(obj));
    return id;
  }

  // Empty slots are only counted, so a long run of them costs nothing.
  std::int32_t ReadStringArray(std::size_t at, int depth) {
    const std::int32_t id = Int32("an array record");
    const std::int32_t length = Int32("an array length");
    if (length < 0) Fail(at, "array " + std::to_string(id) + " has negative length " + std::to_string(length));
    Object obj;
    obj.kind = Object::kStringArray;
    obj.length = length;
    std::int32_t slot = 0;
    while (slot < length) {
      const std::size_t recAt = pos_;
      const std::uint8_t rec = Byte("an array slot");
      std::int64_t empty = 0;
      if (rec == kObjectNull) {
        empty = 1;
      } else if (rec == kNullMultiple256) {
        empty = Byte("an empty-slot count");
      } else if (rec == kNullMultiple) {
        empty = Int32("an empty-slot count");
      } else if (rec == kMemberReference) {
        Value v;
        v.kind = Value::kRef;
        v.ref = Int32("a reference");
        refs_.emplace_back(v.ref, recAt);
        obj.slots.emplace_back(slot++, v);
        continue;
      } else if (rec == kObjectString) {
        Value v;
        v.kind = Value::kRef;
        v.ref = ReadObject(rec, recAt, depth + 1);
        obj.slots.emplace_back(slot++, v);
        continue;
      } else {
        Fail(recAt, "record type " + std::to_string(rec) + " cannot fill a slot of string array " + std::to_string(id));
      }
      if (empty < 1 || empty > static_cast<std::int64_t>(length) - slot) {
        Fail(recAt, "a run of " + std::to_string(empty) + " empty slots does not fit the " +
                        std::to_string(length - slot) + " slots left in array " + std::to_string(id));
      }
      slot += static_cast<std::int32_t>(empty);
    }
    AddObject(id, at, std::move(obj));
    return id;
  }

  // ---- from objects to the record ----

  const Object& Resolve(std::int32_t id) const { return objects_.at(id); }  // ids were checked after the end record

  static const Value* Member(const Object& obj, std::string_view name, std::uint8_t* binaryType = nullptr) {
    for (std::size_t i = 0; i < obj.cls->memberNames.size(); ++i) {
      if (obj.cls->memberNames[i] == name) {
        if (binaryType) *binaryType = obj.cls->types[i].binaryType;
        return &obj.members[i];
      }
    }
    return nullptr;
  }

  static const Value& Require(const Object& obj, std::string_view name) {
    const Value* v = Member(obj, name);
    if (!v) Fail("class '" + obj.cls->name + "' has no member '" + std::string(name) + "'");
    return *v;
  }

  static std::int32_t RequireInt32(const Object& obj, std::string_view name) {
    const Value& v = Require(obj, name);
    if (v.kind != Value::kPrimitive || v.primitive != kInt32) {
      Fail("member '" + std::string(name) + "' of class '" + obj.cls->name + "' is not an Int32");
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v.raw));
  }

  std::optional<Assets::OwnedFlags> Flags(const Object& root, std::string_view name) const {
    const Value& v = Require(root, name);
    if (v.kind == Value::kNull) return std::nullopt;
    const Object* arr = v.kind == Value::kRef ? &Resolve(v.ref) : nullptr;
    if (!arr || arr->kind != Object::kPrimitiveArray || arr->primitive != kBoolean) {
      Fail("member '" + std::string(name) + "' is not an array of booleans");
    }
    Assets::OwnedFlags flags(arr->data.size());
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = arr->data[i] != 0 ? 1 : 0;
    return flags;
  }

  std::optional<Assets::StringList> Effects(const Object& root, std::string_view name) const {
    const Value& v = Require(root, name);
    if (v.kind == Value::kNull) return std::nullopt;
    const Object* list = v.kind == Value::kRef ? &Resolve(v.ref) : nullptr;
    constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[System.String,";
    if (!list || list->kind != Object::kClass || list->cls->name.rfind(kListPrefix, 0) != 0) {
      Fail("member '" + std::string(name) + "' is not a list of strings");
    }
    const std::int32_t size = RequireInt32(*list, "_size");
    const std::int32_t version = RequireInt32(*list, "_version");
    const Value& items = Require(*list, "_items");
    const Object* slots = nullptr;
    if (items.kind == Value::kRef) {
      slots = &Resolve(items.ref);
      if (slots->kind != Object::kStringArray) Fail("the effect list's '_items' is not an array of strings");
    } else if (items.kind != Value::kNull) {
      Fail("the effect list's '_items' is not an array of strings");
    }
    const std::int32_t capacity = slots ? slots->length : 0;
    if (size < 0 || size > capacity) {
      Fail("the effect list says it holds " + std::to_string(size) + " names in " + std::to_string(capacity) + " slots");
    }
    std::vector<std::string> names;
    if (slots) {
      for (const auto& [slot, value] : slots->slots) {
        // Stop at the first gap (reported below) or at the end of the used slots.
        if (slot >= size || slot != static_cast<std::int32_t>(names.size())) break;
        const Object& s = Resolve(value.ref);
        if (s.kind != Object::kString) Fail("slot " + std::to_string(slot) + " of the effect list is not a string");
        names.push_back(s.text);
      }
    }
    if (static_cast<std::int32_t>(names.size()) != size) {
      Fail("slot " + std::to_string(names.size()) + " of the effect list is empty, but the list holds " +
           std::to_string(size) + " names");
    }
    return Assets::StringList(std::move(names), capacity, version);
  }

  void FillRecord(const std::vector<savedrecord::Bound<false>>& members) const {
    auto it = objects_.find(rootId_);
    if (it == objects_.end()) Fail("the root object " + std::to_string(rootId_) + " is not in the data");
    const Object& root = it->second;
    if (root.kind != Object::kClass || root.cls->name != NrbfFormatter::kRecordClass) {
      const std::string what = root.kind == Object::kClass ? "class '" + root.cls->name + "'"
                               : root.kind == Object::kString ? std::string("a string")
                                                              : std::string("an array");
      Fail("the root object is " + what + " instead of class '" + std::string(NrbfFormatter::kRecordClass) + "'");
    }
    for (const auto& m : members) {
      if (!m.inEveryFile && !Member(root, m.name)) continue;  // an older file: the field keeps its default
      std::visit(
          [&](auto* field) {
            using Field = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, savedrecord::Flags>) {
              *field = Flags(root, m.name);
            } else if constexpr (std::is_same_v<Field, std::int32_t>) {
              *field = RequireInt32(root, m.name);
            } else {
              *field = Effects(root, m.name);
            }
          },
          m.field);
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::int32_t rootId_ = 0;
  std::map<std::int32_t, std::string> libraries_;
  std::map<std::int32_t, Object> objects_;
  std::map<std::int32_t, std::shared_ptr<const ClassInfo>> classes_;
  std::vector<std::pair<std::int32_t, std::size_t>> refs_;
};

}  // namespace

std::vector<std::uint8_t> NrbfFormatter::Write(const std::vector<savedrecord::Bound<true>>& members) {
  Writer w;
  // Objects are numbered as the writer first meets them and written in that
  // order, each after every object met before it.
  std::int32_t nextId = 1;
  const std::int32_t recordId = nextId++;
  const std::int32_t libraryId = nextId++;
  std::deque<std::function<void()>> later;

  w.Byte(kHeader);
  w.Int32(recordId);
  w.Int32(-1);
  w.Int32(1);
  w.Int32(0);

  w.Byte(kLibrary);
  w.Int32(libraryId);
  w.String(kLibraryName);

  w.Byte(kClassWithMembersAndTypes);
  w.Int32(recordId);
  w.String(kRecordClass);
  w.Int32(static_cast<std::int32_t>(members.size()));
  for (const auto& m : members) w.String(m.name);
  using savedrecord::Effects;
  using savedrecord::Flags;
  for (const auto& m : members) {
    std::visit(
        [&](auto* field) {
          using Field = std::remove_cv_t<std::remove_pointer_t<decltype(field)>>;
          if constexpr (std::is_same_v<Field, Flags>)
            w.Byte(kBtPrimitiveArray);
          else if constexpr (std::is_same_v<Field, std::int32_t>)
            w.Byte(kBtPrimitive);
          else
            w.Byte(kBtSystemClass);
        },
        m.field);
  }
  for (const auto& m : members) {
    std::visit(
        [&](auto* field) {
          using Field = std::remove_cv_t<std::remove_pointer_t<decltype(field)>>;
          if constexpr (std::is_same_v<Field, Flags>)
            w.Byte(kBoolean);
          else if constexpr (std::is_same_v<Field, std::int32_t>)
            w.Byte(kInt32);
          else
            w.String(kListClass);
        },
        m.field);
  }
  w.Int32(libraryId);

  auto reference = [&](bool present) -> std::int32_t {
    if (!present) {
      w.Byte(kObjectNull);
      return 0;
    }
    w.Byte(kMemberReference);
    w.Int32(nextId);
    return nextId++;
  };

  auto flags = [&](std::int32_t id, const Assets::OwnedFlags& f) {
    if (f.size() > 0x7fffffffu) throw std::length_error("owned flags too long for a save file");
    w.Byte(kArraySinglePrimitive);
    w.Int32(id);
    w.Int32(static_cast<std::int32_t>(f.size()));
    w.Byte(kBoolean);
    for (std::uint8_t b : f) w.Byte(b != 0 ? 1 : 0);
  };

  auto list = [&](std::int32_t id, const Assets::StringList& list) {
    w.Byte(kSystemClassWithMembersAndTypes);
    w.Int32(id);
    w.String(kListClass);
    w.Int32(3);
    w.String("_items");
    w.String("_size");
    w.String("_version");
    w.Byte(kBtStringArray);
    w.Byte(kBtPrimitive);
    w.Byte(kBtPrimitive);
    w.Byte(kInt32);
    w.Byte(kInt32);
    const std::int32_t itemsId = reference(true);
    w.Int32(list.Size());
    w.Int32(list.Version());

    later.push_back([&w, &nextId, &list, itemsId] {
      w.Byte(kArraySingleString);
      w.Int32(itemsId);
      w.Int32(list.Capacity());
      for (const std::string& name : list.Items()) {
        w.Byte(kObjectString);
        w.Int32(nextId++);
        w.String(name);
      }
      const std::int64_t empty = static_cast<std::int64_t>(list.Capacity()) - list.Size();
      if (empty > 0) w.NullRun(empty);
    });
  };

  for (const auto& m : members) {
    std::visit(
        [&](auto* field) {
          using Field = std::remove_cv_t<std::remove_pointer_t<decltype(field)>>;
          if constexpr (std::is_same_v<Field, std::int32_t>) {
            w.Int32(*field);
          } else {
            const std::int32_t id = reference(field->has_value());
            if (!field->has_value()) return;
            if constexpr (std::is_same_v<Field, Flags>) {
              later.push_back([&flags, id, field] { flags(id, **field); });
            } else {
              later.push_back([&list, id, field] { list(id, **field); });
            }
          }
        },
        m.field);
  }
  while (!later.empty()) {
    const std::function<void()> next = std::move(later.front());
    later.pop_front();
    next();
  }

  w.Byte(kMessageEnd);
  return w.Take();
}

std::string NrbfFormatter::Read(std::span<const std::uint8_t> bytes,
                                const std::vector<savedrecord::Bound<false>>& members) {
  try {
    Reader(bytes).Read(members);
  } catch (const ParseError& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return "the data needs more memory than is available";
  }
  return {};
}
