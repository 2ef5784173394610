// The player's language: choosing it, looking texts up in it, and the shipped catalogues against the
// template of every text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/text/BuiltInCatalogues.h"
#include "engine/text/Language.h"
#include "engine/text/MoCatalogue.h"
#include "engine/text/Text.h"

namespace engine {
namespace {

// The msgids of a .po or .pot file, header left out: enough of the format for files msgcat writes.
std::vector<std::string> Msgids(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> ids;
  std::string line, current;
  bool inId = false;
  auto unquote = [](const std::string& quoted) {
    std::string out;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
      if (quoted[i] != '\\') {
        out.push_back(quoted[i]);
        continue;
      }
      const char e = quoted[++i];
      out.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
    }
    return out;
  };
  auto finish = [&] {
    if (inId && !current.empty()) ids.push_back(current);
    inId = false;
    current.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("msgid \"", 0) == 0) {
      finish();
      inId = true;
      current = unquote(line.substr(6));
    } else if (inId && line.rfind("\"", 0) == 0) {
      current += unquote(line);
    } else {
      if (inId) {
        if (!current.empty()) ids.push_back(current);
        current.clear();
      }
      inId = false;
    }
  }
  finish();
  return ids;
}

std::vector<std::string> TemplateTexts() { return Msgids(std::string(TOWER_PO_DIR) + "/tower.pot"); }

class LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLanguage("en"); }
};

TEST_F(LanguageTest, EnglishGivesBackTheVerySameText) {
  const std::vector<std::string> texts = TemplateTexts();
  ASSERT_GT(texts.size(), 40u);
  for (const char* code : {"en", "", "C", "POSIX", "xx"}) {
    SCOPED_TRACE(code);
    SetLanguage(code);
    EXPECT_EQ(CurrentLanguage(), "en");
    for (const std::string& text : texts) {
      EXPECT_EQ(&Tr(text), &text);
      EXPECT_EQ(Tr(text.c_str()), text.c_str());
    }
    const char* literal = "Buy";
    EXPECT_EQ(Tr(literal), literal);
    EXPECT_EQ(TrLater(literal), literal);
    EXPECT_EQ(Tr(static_cast<const char*>(nullptr)), nullptr);
  }
}

TEST_F(LanguageTest, EachLanguageReadsItsOwnCatalogue) {
  struct Case {
    const char* code;
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"de", "Buy", "Kaufen"},
      {"fr", "Cancel", "Annuler"},
      {"es", "Back", "Volver"},
      {"pt_BR", "Resume", "Continuar"},
      {"it", "Lobby", "Menu"},
      {"nl", "Paused", "Pauze"},
      {"pl", "Buy", "Kup"},
      {"ru", "Back", "Назад"},
      {"de", "Meter", "Meter"},
      {"ru", "Meter", "метров"},
      {"fr", "Cost: ", "Prix\u00a0: "},
      {"pt_BR", "You're broke", "Você faliu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + ": " + c.source);
    EXPECT_TRUE(SetLanguage(c.code));
    EXPECT_EQ(CurrentLanguage(), c.code);
    EXPECT_STREQ(Tr(c.source), c.expected);
    const std::string source = c.source;
    EXPECT_EQ(Tr(source), c.expected);
  }
  // A translation handed out stays valid after the language changes.
  SetLanguage("de");
  const char* kaufen = Tr("Buy");
  SetLanguage("ru");
  SetLanguage("en");
  EXPECT_STREQ(kaufen, "Kaufen");
}

TEST_F(LanguageTest, TextsNoCatalogueHoldsStayEnglish) {
  const char* missing = "A text no catalogue holds";
  const std::string missingString = missing;
  for (const std::string_view code : ShippedLanguages()) {
    SCOPED_TRACE(std::string(code));
    ASSERT_TRUE(SetLanguage(code));
    EXPECT_EQ(Tr(missing), missing);
    EXPECT_EQ(&Tr(missingString), &missingString);
    EXPECT_EQ(Tr(""), std::string());  // never the catalogue's header
  }
  // An unknown language is English, and says so.
  SetLanguage("de");
  EXPECT_FALSE(SetLanguage("tlh"));
  EXPECT_EQ(CurrentLanguage(), "en");
  const char* buy = "Buy";
  EXPECT_EQ(Tr(buy), buy);
}

// Every shipped catalogue translates every text of the template (an empty or fuzzy entry would be left
// out of the compiled catalogue), keeps the spaces at either end and the {0} of its text, and brings no
// digits or '#' into a text, which a number pattern would read as a digit place.
TEST_F(LanguageTest, EveryCatalogueTranslatesEveryTextOfTheTemplate) {
  const std::vector<std::string> texts = TemplateTexts();
  ASSERT_EQ(ShippedLanguages().size(), 8u);
  for (const builtin::Catalogue& shipped : builtin::Catalogues()) {
    SCOPED_TRACE(std::string(shipped.code));
    std::string error;
    const auto catalogue = MoCatalogue::Read(shipped.bytes, &error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_NE(catalogue->Header().find("Language: " + std::string(shipped.code) + "\n"), std::string::npos);
    EXPECT_NE(catalogue->Header().find("charset=UTF-8"), std::string::npos);
    for (const std::string& text : texts) {
      const std::string* t = catalogue->Find(text);
      if (!t) {
        ADD_FAILURE() << "no translation of \"" << text << "\"";
        continue;
      }
      auto leading = [](const std::string& s) { return std::min(s.find_first_not_of(' '), s.size()); };
      auto trailing = [](const std::string& s) {
        const std::size_t last = s.find_last_not_of(' ');
        return last == std::string::npos ? s.size() : s.size() - 1 - last;
      };
      EXPECT_EQ(leading(*t), leading(text)) << *t;
      EXPECT_EQ(trailing(*t), trailing(text)) << *t;
      auto count = [](const std::string& s, std::string_view what) {
        std::size_t n = 0;
        for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
      };
      EXPECT_EQ(count(*t, "{0}"), count(text, "{0}")) << *t;
      if (text.find_first_of("#0123456789") == std::string::npos) {
        EXPECT_EQ(t->find_first_of("#0123456789"), std::string::npos) << *t;
      }
    }
  }
}

struct ChoiceCase {
  const char* override;
  LocaleEnvironment env;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
  const char* expected;
};

TEST(ChooseLanguage, DesktopFollowsTheLocaleVariablesInGettextsOrder) {
  const ChoiceCase cases[] = {
      {"", {}, "en"},
      {"", {"", "", "", "de_DE.UTF-8"}, "de"},
      {"", {"", "", "", "de_DE.UTF-8@euro"}, "de"},
      {"", {"", "", "", "de_AT"}, "de"},
      {"", {"", "", "", "fr_CA.utf8"}, "fr"},
      {"", {"", "", "", "nl_BE@euro"}, "nl"},
      {"", {"", "", "", "ru_RU.KOI8-R"}, "ru"},
      {"", {"", "", "", "pt_BR.UTF-8"}, "pt_BR"},
      {"", {"", "", "", "pt_PT.UTF-8"}, "pt_BR"},  // the one Portuguese there is, rather than English
      {"", {"", "", "", "pt"}, "pt_BR"},
      {"", {"", "", "", "en_GB.UTF-8"}, "en"},
      {"", {"", "", "", "ja_JP.UTF-8"}, "en"},
      {"", {"", "", "", "C"}, "en"},
      {"", {"", "", "", "POSIX"}, "en"},
      {"", {"", "", "", "C.UTF-8"}, "en"},
      {"", {"", "", "", "d"}, "en"},
      // LC_ALL over LC_MESSAGES over LANG.
      {"", {"", "fr_FR.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8"}, "fr"},
      {"", {"", "", "es_ES.UTF-8", "de_DE.UTF-8"}, "es"},
      {"", {"", "C", "es_ES.UTF-8", "de_DE.UTF-8"}, "en"},
      // LANGUAGE refines a real locale: its first entry that matches, English included.
      {"", {"nl:de", "", "", "fr_FR.UTF-8"}, "nl"},
      {"", {"eo:pl_PL", "", "", "fr_FR.UTF-8"}, "pl"},
      {"", {"en_US:de", "", "", "de_DE.UTF-8"}, "en"},
      {"", {"eo", "", "", "fr_FR.UTF-8"}, "en"},
      {"", {"it", "", "", ""}, "en"},  // no locale at all is the C locale, which LANGUAGE does not change
      {"", {"it", "", "", "C.UTF-8"}, "en"},
      {"", {"it", "", "", "de_DE"}, "it"},
      // The override wins over everything, and an unknown one is English.
      {"ru", {"nl", "fr_FR", "es_ES", "de_DE"}, "ru"},
      {"pt-BR", {}, "pt_BR"},
      {"DE", {}, "de"},
      {"C", {"", "", "", "de_DE.UTF-8"}, "en"},
      {"en", {"", "", "", "de_DE.UTF-8"}, "en"},
      {"xx", {"", "", "", "de_DE.UTF-8"}, "en"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string("override '") + c.override + "' LANGUAGE '" + c.env.language + "' LC_ALL '" + c.env.lcAll +
                 "' LC_MESSAGES '" + c.env.lcMessages + "' LANG '" + c.env.lang + "'");
    EXPECT_EQ(ChooseLanguage(c.override, c.env), c.expected);
  }
}

TEST(ChooseLanguage, BrowserTakesTheFirstOfTheListThatMatches) {
  struct Case {
    const char* override;
    std::vector<std::string> languages;
    const char* expected;
  };
  const Case cases[] = {
      {"", {}, "en"},
      {"", {"de-DE", "en-US"}, "de"},
      {"", {"en-US", "de"}, "en"},
      {"", {"pt-BR", "pt"}, "pt_BR"},
      {"", {"pt-PT"}, "pt_BR"},
      {"", {"zh-Hant-TW", "ja", "pl-PL"}, "pl"},
      {"", {"sr-Latn-RS", "ru"}, "ru"},
      {"", {"es-419"}, "es"},
      {"", {"FR-ca"}, "fr"},
      {"", {"", "x", "123", "it-IT"}, "it"},
      {"", {"ja", "ko"}, "en"},
      {"nl", {"de-DE"}, "nl"},
      {"klingon", {"de-DE"}, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("override '") + c.override + "', first '" +
                 (c.languages.empty() ? "" : c.languages.front()) + "'");
    EXPECT_EQ(ChooseBrowserLanguage(c.override, c.languages), c.expected);
  }
}

TEST(MatchLanguage, NamesNothingForWhatIsNotALanguage) {
  for (const char* name : {"", "_", "-de", "1de", "deutsch", "d", "@euro", ".UTF-8"}) {
    EXPECT_EQ(MatchLanguage(name), std::nullopt) << name;
  }
  EXPECT_EQ(MatchLanguage("de_"), "de");
  EXPECT_EQ(MatchLanguage("ru-Cyrl"), "ru");
}

TEST(Fill, PutsTheValueInEveryPlaceholder) {
  EXPECT_EQ(Fill("Buy {0}?", "4"), "Buy 4?");
  EXPECT_EQ(Fill("{0}", "Morning"), "Morning");
  EXPECT_EQ(Fill("{0} and {0}", "x"), "x and x");
  EXPECT_EQ(Fill("No place", "x"), "No place");
  EXPECT_EQ(Fill("{1} {0", "x"), "{1} {0");
  EXPECT_EQ(Fill("{0}", "{0}"), "{0}");  // a value is put in once, never read again
}

// The texts as the game writes them today come out the same through the catalogue look-up, the
// placeholder and a word split off its number pattern, so English reads and dumps as before.
TEST_F(LanguageTest, EnglishTextsComeOutAsTheGameWritesThemToday) {
  SetLanguage("en");
  EXPECT_EQ(Fill(Tr("Do you really want to buy Desing_{0}?"), "4"), "Do you really want to buy Desing_4?");
  EXPECT_EQ(Fill(Tr("Do you really want to buy the effect {0}?"), Tr("Morning")),
            "Do you really want to buy the effect Morning?");
  EXPECT_EQ(Fill(Tr("Do you really want to buy background {0}?"), "2"), "Do you really want to buy background 2?");
  for (const std::int64_t v : {std::int64_t{0}, std::int64_t{25}, std::int64_t{1200}, std::int64_t{99999},
                               std::int64_t{1234567}, std::int64_t{1234567890123}}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(FormatNumber(v, "### ### ##0") + " " + Tr("Meter"), FormatNumber(v, "### ### ##0 Meter"));
    EXPECT_EQ(FormatNumber(v, "### ### ###") + " " + Tr("Meter"), FormatNumber(v, "### ### ### Meter"));
    EXPECT_EQ(Tr("Cost: ") + FormatNumber(v, "### ###"), FormatNumber(v, "Cost: ### ###"));
    EXPECT_EQ(Tr("Cost: ") + FormatNumber(v, "### ##0"), FormatNumber(v, "Cost: ### ##0"));
  }
}

}  // namespace
}  // namespace engine
