/*
 * Turns locale names and language tags into one of the shipped codes, and looks texts up in that
 * language's catalogue. The two choosers only return a code: ChooseLanguage weighs an override
 * against the environment, ChooseBrowserLanguage against a list of tags, and both match names
 * through MatchLanguage. SetLanguage then makes a code current by storing it with its catalogue in
 * one process-wide state, which both forms of Tr read on each call. With no catalogue set, Tr
 * hands back its argument, so texts show in English until SetLanguage succeeds.
 */
#include "engine/text/Language.h"

#include <cstdlib>
#include <vector>

#include "engine/text/BuiltInCatalogues.h"
#include "engine/text/MoCatalogue.h"

namespace engine {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllOf(std::string_view s, bool (*test)(char)) {
  for (const char c : s) {
    if (!test(c)) return false;
  }
  return true;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The C locale in any of its spellings ("C", "POSIX", "C.UTF-8", "C@x").
bool IsCLocale(std::string_view name) {
  if (name == "POSIX") return true;
  // rfind from position 0 tests only the start, so "C.UTF-8" matches and a longer name that merely
  // begins with C does not.
  return name == "C" || name.rfind("C.", 0) == 0 || name.rfind("C@", 0) == 0;
}

struct State {
  std::string code = "en";
  // Null means English.
  const MoCatalogue* catalogue = nullptr;
};

State& Current() {
  static State state;
  return state;
}

// Each built-in catalogue is read once, on first use, and kept for the process, so that every
// translation handed out stays valid whatever language comes later.
const MoCatalogue* BuiltIn(std::size_t index) {
  // State keeps a pointer to an element of this vector, so the elements must not move.
  static std::vector<std::optional<MoCatalogue>> read(builtin::Catalogues().size());  // never resized
  static std::vector<bool> tried(read.size());
  if (!tried[index]) {
    // Set before reading, so a catalogue that fails to parse is not parsed again and keeps giving
    // nullptr.
    tried[index] = true;
    read[index] = MoCatalogue::Read(builtin::Catalogues()[index].bytes);
  }
  return read[index] ? &*read[index] : nullptr;
}

}  // namespace

std::span<const std::string_view> ShippedLanguages() {
  // Static, because the returned span points into it.
  static const std::vector<std::string_view> codes = [] {
    std::vector<std::string_view> out;
    for (const builtin::Catalogue& c : builtin::Catalogues()) out.push_back(c.code);
    return out;
  }();
  return codes;
}

// The values follow the order of the fields in LocaleEnvironment.
LocaleEnvironment ReadLocaleEnvironment() { return {Env("LANGUAGE"), Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG")}; }

// Splits the name into subtags and keeps the language in lower case and the region in upper case,
// the form of the shipped codes. "zh-Hant-TW" gives "zh" and "TW": "Hant" has four letters and is
// passed over.
std::optional<std::string> MatchLanguage(std::string_view name) {
  if (IsCLocale(name)) return "en";
  // language[_territory][.codeset][@modifier], or a tag language[-script][-region][-...].
  name = name.substr(0, std::min(name.find_first_of(".@"), name.size()));
  std::string language;
  std::string region;
  std::size_t start = 0;
  // An empty name still makes one pass, where the length test below rejects it. After the last
  // subtag, start becomes size + 1 and ends the loop.
  for (int part = 0; start <= name.size(); ++part) {
    const std::size_t end = std::min(name.find_first_of("_-", start), name.size());
    const std::string_view sub = name.substr(start, end - start);
    if (part == 0) {
      if (sub.size() < 2 || sub.size() > 3 || !AllOf(sub, IsAlpha)) return std::nullopt;
      for (const char c : sub) language.push_back(Lower(c));
    } else if (region.empty() &&
               ((sub.size() == 2 && AllOf(sub, IsAlpha)) || (sub.size() == 3 && AllOf(sub, IsDigit)))) {
      for (const char c : sub) region.push_back(Upper(c));
    }
    // A four-letter script and later subtags choose nothing here.
    start = end + 1;
  }
  // Answered before the list is searched, since English has no catalogue; "en_GB" ends here too.
  if (language == "en") return "en";
  const std::span<const std::string_view> shipped = ShippedLanguages();
  // The exact territory first, then the language on its own, then the one shipped form of the language
  // (Portuguese from Portugal reads the Brazilian catalogue rather than English).
  for (const std::string_view code : shipped) {
    if (!region.empty() && code == language + "_" + region) return std::string(code);
  }
  for (const std::string_view code : shipped) {
    if (code == language) return std::string(code);
  }
  for (const std::string_view code : shipped) {
    // The '_' must follow directly, so a two-letter language does not match a longer code that
    // only begins with the same letters. The size test keeps the index in range.
    if (code.size() > language.size() && code.substr(0, language.size()) == language && code[language.size()] == '_') {
      return std::string(code);
    }
  }
  return std::nullopt;
}

std::string ChooseLanguage(std::string_view override, const LocaleEnvironment& env) {
  // An override decides alone: one that matches nothing gives English and the environment is not
  // consulted.
  if (!override.empty()) return MatchLanguage(override).value_or("en");
  const std::string& locale = !env.lcAll.empty() ? env.lcAll : !env.lcMessages.empty() ? env.lcMessages : env.lang;
  // As gettext does: with no locale, or the C locale, LANGUAGE is not read.
  if (locale.empty() || IsCLocale(locale)) return "en";
  if (!env.language.empty()) {
    std::string_view list = env.language;
    while (true) {
      const std::size_t colon = std::min(list.find(':'), list.size());
      // An empty entry, as in "de::fr", matches nothing and is skipped. "en" counts as a match, so
      // "en:de" stops at English.
      if (auto code = MatchLanguage(list.substr(0, colon))) return *code;
      // Leaves before remove_prefix, which would otherwise cut one character more than the last
      // entry has.
      if (colon == list.size()) break;
      list.remove_prefix(colon + 1);
    }
    // Once LANGUAGE is set, the locale itself is not tried as a fallback.
    return "en";
  }
  return MatchLanguage(locale).value_or("en");
}

std::string ChooseBrowserLanguage(std::string_view override, std::span<const std::string> preferred) {
  if (!override.empty()) return MatchLanguage(override).value_or("en");
  for (const std::string& tag : preferred) {
    if (auto code = MatchLanguage(tag)) return *code;
  }
  return "en";
}

bool SetLanguage(std::string_view code) {
  State& s = Current();
  const std::span<const builtin::Catalogue> all = builtin::Catalogues();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Compared exactly, so callers pass a code as the choosers return it, not a raw tag such as
    // "pt-BR".
    if (all[i].code != code) continue;
    if (const MoCatalogue* c = BuiltIn(i)) {
      s.code = std::string(code);
      s.catalogue = c;
      return true;
    }
    break;
  }
  // Reached for English, for an unknown code and for a catalogue that could not be read; the
  // previous language is dropped in each case.
  s.code = "en";
  s.catalogue = nullptr;
  return code.empty() || code == "en";
}

const std::string& CurrentLanguage() { return Current().code; }

const char* Tr(const char* source) {
  const MoCatalogue* c = Current().catalogue;
  if (!c || !source) return source;
  const std::string* t = c->Find(source);
  return t ? t->c_str() : source;
}

const std::string& Tr(const std::string& source) {
  const MoCatalogue* c = Current().catalogue;
  if (!c) return source;
  const std::string* t = c->Find(source);
  return t ? *t : source;
}

std::string Fill(std::string_view text, std::string_view value) {
  std::string out;
  out.reserve(text.size() + value.size());
  for (std::size_t at = 0;;) {
    const std::size_t mark = text.find("{0}", at);
    if (mark == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, mark - at));
    out.append(value);
    // Continues behind the mark in text, so a "{0}" inside value is not replaced again. For "Buy
    // {0}?" the mark is at 4 and the search goes on at 7, with "?".
    at = mark + 3;
  }
}

}  // namespace engine
