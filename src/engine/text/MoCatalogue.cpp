#include "engine/text/MoCatalogue.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderBytes = 28;  // magic, revision, count, two table offsets, hash size and offset

// One 32-bit word at `at`, which the caller has checked lies inside the bytes.
std::uint32_t Word(std::string_view bytes, std::uint64_t at, bool bigEndian) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  if (bigEndian) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
  }
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]};
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xc2 && c <= 0xdf) {
      extra = 1;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3f);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

std::string_view UpToNul(std::string_view s) { return s.substr(0, std::min(s.find('\0'), s.size())); }

}  // namespace

std::optional<MoCatalogue> MoCatalogue::Read(std::string_view bytes, std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<MoCatalogue> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() < kHeaderBytes) return fail("too short for a message catalogue");
  bool big;
  if (Word(bytes, 0, false) == kMagic) {
    big = false;
  } else if (Word(bytes, 0, true) == kMagic) {
    big = true;
  } else {
    return fail("not a message catalogue");
  }
  // Revision 1 only adds strings for other systems' format directives, which these texts do not use.
  if (Word(bytes, 4, big) >> 16 > 1) return fail("an unknown catalogue revision");
  const std::uint64_t count = Word(bytes, 8, big);
  const std::uint64_t sources = Word(bytes, 12, big);
  const std::uint64_t translations = Word(bytes, 16, big);
  const std::uint64_t size = bytes.size();
  if (sources + count * 8 > size || translations + count * 8 > size) return fail("the string tables run past the end");

  // A string of table entry i, with the NUL that msgfmt always writes after it.
  auto text = [&](std::uint64_t table, std::uint64_t i, std::string_view& out) {
    const std::uint64_t length = Word(bytes, table + i * 8, big);
    const std::uint64_t offset = Word(bytes, table + i * 8 + 4, big);
    if (offset + length >= size || bytes[offset + length] != '\0') return false;
    out = bytes.substr(offset, length);
    return true;
  };

  MoCatalogue c;
  c.entries_.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view source, translation;
    if (!text(sources, i, source) || !text(translations, i, translation)) {
      return fail("entry " + std::to_string(i) + " lies outside the file");
    }
    if (!IsUtf8(source) || !IsUtf8(translation)) return fail("entry " + std::to_string(i) + " is not UTF-8");
    if (source.empty()) {
      c.header_ = translation;
      continue;
    }
    // Plural entries hold "singular\0plural" and their forms NUL-separated.
    const std::string_view key = UpToNul(source);
    const std::string_view value = UpToNul(translation);
    if (key.empty() || value.empty() || key.find('\x04') != std::string_view::npos) continue;
    c.entries_.emplace_back(key, value);
  }
  // msgfmt writes the sources sorted and each once; a file from elsewhere may not, and then the first wins.
  std::stable_sort(c.entries_.begin(), c.entries_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  c.entries_.erase(std::unique(c.entries_.begin(), c.entries_.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   c.entries_.end());
  return c;
}

const std::string* MoCatalogue::Find(std::string_view source) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), source,
                                   [](const auto& e, std::string_view s) { return e.first < s; });
  if (it == entries_.end() || it->first != source) return nullptr;
  return &it->second;
}

}  // namespace engine
