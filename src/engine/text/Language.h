// The player's language: which one to use, and the look-up of a text in it. The English texts in the code
// are the sources; each shipped language has a catalogue compiled from po/ into the program.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// What the desktop's environment says about languages; empty is the same as unset.
struct LocaleEnvironment {
  std::string language;    // LANGUAGE: a colon list of preferences ("pt_BR:pt:en")
  std::string lcAll;       // LC_ALL
  std::string lcMessages;  // LC_MESSAGES
  std::string lang;        // LANG
};

std::span<const std::string_view> ShippedLanguages();  // catalogue codes, English not among them: "de", "pt_BR", ...
LocaleEnvironment ReadLocaleEnvironment();             // the process's own variables
std::optional<std::string> MatchLanguage(
    std::string_view name);  // a locale name ("de_DE.UTF-8@euro") or tag ("pt-BR") to a shipped code, "en" for English,
                             // C or POSIX; nullopt when nothing shipped matches
std::string ChooseLanguage(
    std::string_view override,
    const LocaleEnvironment& env);  // desktop: the override (--lang) if given, else the locale (LC_ALL, LC_MESSAGES,
                                    // LANG; "C" and unset mean English) refined by LANGUAGE; "en" when nothing matches
std::string ChooseBrowserLanguage(
    std::string_view override,
    std::span<const std::string> preferred);  // browser: the override (?lang=) if given, else the first of
                                              // navigator.languages that matches; "en" when nothing does

bool SetLanguage(std::string_view code);  // a shipped code switches every later Tr to it; anything else gives English,
                                          // and false unless it was "en" or ""
const std::string& CurrentLanguage();     // the code in use, "en" for English (also before any SetLanguage)

// The text in the current language; the argument itself (same pointer, same object) in English or when
// the catalogue lacks it. A translation lives for the whole process.
const char* Tr(const char* source);
const std::string& Tr(const std::string& source);
const std::string& Tr(std::string&& source) = delete;  // the English result would outlive a temporary

// Marks a text kept in a table for the catalogues without looking it up: po/update extracts it, and the
// code passes it through Tr where it is shown.
constexpr const char* TrLater(const char* source) { return source; }

std::string Fill(std::string_view text, std::string_view value);  // every "{0}" in text replaced by value ("Buy {0}?")

}  // namespace engine
