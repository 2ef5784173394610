// A compiled message catalogue (the .mo files msgfmt writes), read from bytes that may be anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class MoCatalogue {
 public:
  // Reads a catalogue of either byte order. Fails (nullopt, the reason in `error`) when the bytes are not a
  // catalogue, a string runs past the end or lacks its closing NUL, or a text is not UTF-8. Never throws
  // for bad bytes and never reads outside them.
  static std::optional<MoCatalogue> Read(std::string_view bytes, std::string* error = nullptr);

  // The translation of an English source text, or nullptr when there is none. The empty text, entries
  // left untranslated and texts under a context are never found. A plural entry is found by its
  // singular source and gives its first form. The result lives as long as the catalogue.
  const std::string* Find(std::string_view source) const;

  std::size_t Size() const { return entries_.size(); }   // translated entries that Find can return
  const std::string& Header() const { return header_; }  // the metadata entry ("Language: de\n...")

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // sorted by source, each source once
  std::string header_;
};

}  // namespace engine
