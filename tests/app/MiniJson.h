// A small strict JSON reader for checking what the program writes.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace minijson {

// One JSON value of any type. `type` tells which field counts; the others keep their defaults. For
// an object, keys and values have the same length.
struct Value {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Value> array;
  // An object's members in document order: keys[i] names values[i]. Two
  // vectors rather than one of pairs, which clang cannot instantiate while
  // Value is still incomplete.
  std::vector<std::string> keys;
  std::vector<Value> values;

  // Searches in document order, so the first of two equal keys wins. Gives null when the key is
  // absent or this is not an object. The pointer is into `values` and lasts only as long as that
  // vector is unchanged.
  const Value* Get(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
};

// A recursive-descent reader for a single pass over the text. All methods move the shared position
// i_ forward, and a false result abandons the whole parse without rewinding. The text is only
// viewed, so it must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // The whole text must be one value (surrounding white space allowed).
  std::optional<Value> Parse() {
    Value v;
    if (!ParseValue(v, 0)) return std::nullopt;
    Skip();
    // Anything left over is an error, so "true x" is refused although "true" was read.
    if (i_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void Skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  bool Literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  // Expects i_ on the opening quote and appends to `out`, which callers pass in empty.
  bool ParseString(std::string& out) {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '"') return true;
      // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative
      // and be taken for control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          if (i_ + 4 > s_.size()) return false;
          for (int k = 0; k < 4; ++k) {
            // All four digits are checked first, because strtol would also accept spaces or a
            // sign.
            if (!std::isxdigit(static_cast<unsigned char>(s_[i_ + static_cast<std::size_t>(k)]))) return false;
          }
          out += static_cast<char>(std::strtol(std::string(s_.substr(i_, 4)).c_str(), nullptr, 16) & 0x7f);
          i_ += 4;
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  // Checks the shape before converting: "-1.5e3" passes, while "1.", ".5" and "+1" fail for want
  // of digits where they are due.
  bool ParseNumber(double& out) {
    const std::size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    auto digits = [&] {
      const std::size_t d = i_;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
      return i_ > d;
    };
    if (!digits()) return false;
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
    }
    // strtod needs a terminated string, which a view into the text is not, so the number is copied
    // out.
    out = std::strtod(std::string(s_.substr(start, i_ - start)).c_str(), nullptr);
    return true;
  }
  bool ParseValue(Value& v, int depth) {
    // The outermost value has depth 0. The limit bounds the recursion, so deeply nested input
    // fails instead of using up the stack.
    if (depth > 64) return false;
    Skip();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') {
      v.type = Value::Type::Object;
      ++i_;
      Skip();
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      while (true) {
        Skip();
        std::string key;
        if (!ParseString(key)) return false;
        Skip();
        if (i_ >= s_.size() || s_[i_++] != ':') return false;
        Value item;
        if (!ParseValue(item, depth + 1)) return false;
        // Key and value are stored only once both have been read, which keeps the two vectors in
        // step.
        v.keys.push_back(std::move(key));
        v.values.push_back(std::move(item));
        Skip();
        // A comma demands another member: in {"a":1,} the next round meets '}' where a key's quote
        // is due and fails.
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          continue;
        }
        return i_ < s_.size() && s_[i_++] == '}';
      }
    }
    if (c == '[') {
      v.type = Value::Type::Array;
      ++i_;
      Skip();
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      while (true) {
        Value item;
        if (!ParseValue(item, depth + 1)) return false;
        v.array.push_back(std::move(item));
        Skip();
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          continue;
        }
        return i_ < s_.size() && s_[i_++] == ']';
      }
    }
    if (c == '"') {
      v.type = Value::Type::String;
      return ParseString(v.string);
    }
    if (Literal("true")) {
      v.type = Value::Type::Bool;
      v.boolean = true;
      return true;
    }
    if (Literal("false")) {
      v.type = Value::Type::Bool;
      return true;
    }
    // Nothing to set, as callers pass a fresh Value and that is already Null.
    if (Literal("null")) return true;
    v.type = Value::Type::Number;
    // Whatever matched nothing above is tried as a number, so a stray character fails here.
    return ParseNumber(v.number);
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

inline std::optional<Value> Parse(std::string_view text) { return Reader(text).Parse(); }

}  // namespace minijson
