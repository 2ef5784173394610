// The catalogue reader on files msgfmt writes, on files in the other byte order, and on broken files.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/BuiltInCatalogues.h"
#include "engine/text/MoCatalogue.h"

namespace engine {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A catalogue laid out as msgfmt lays it out (header words, the two tables, then the strings with their
// NULs), without the optional hash table.
std::string Build(const Pairs& entries, bool bigEndian = false) {
  std::string out;
  auto word = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      out.push_back(static_cast<char>((v >> shift) & 0xff));
    }
  };
  const auto n = static_cast<std::uint32_t>(entries.size());
  const std::uint32_t sources = 28, translations = 28 + 8 * n;
  std::uint32_t at = translations + 8 * n;
  word(0x950412de);
  word(0);
  word(n);
  word(sources);
  word(translations);
  word(0);
  word(0);
  std::string strings;
  for (int table = 0; table < 2; ++table) {
    for (const auto& [source, translation] : entries) {
      const std::string& s = table == 0 ? source : translation;
      word(static_cast<std::uint32_t>(s.size()));
      word(at);
      at += static_cast<std::uint32_t>(s.size()) + 1;
      strings += s;
      strings.push_back('\0');
    }
  }
  return out + strings;
}

void Poke(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

const Pairs kSample = {{"", "Language: de\nContent-Type: text/plain; charset=UTF-8\n"},
                       {"Back", "Zurück"},
                       {"Buy", "Kaufen"},
                       {"Untranslated", ""},
                       {std::string("Block\0Blocks", 12), std::string("Block\0Blöcke", 13)},
                       {"menu\x04"
                        "Back",
                        "Zurückgehen"}};

TEST(MoCatalogue, FindsTranslationsInEitherByteOrder) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::string error;
    const auto c = MoCatalogue::Read(Build(kSample, big), &error);
    ASSERT_TRUE(c) << error;
    ASSERT_NE(c->Find("Back"), nullptr);
    EXPECT_EQ(*c->Find("Back"), "Zurück");
    ASSERT_NE(c->Find("Buy"), nullptr);
    EXPECT_EQ(*c->Find("Buy"), "Kaufen");
    // A plural entry answers for its singular with its first form.
    ASSERT_NE(c->Find("Block"), nullptr);
    EXPECT_EQ(*c->Find("Block"), "Block");
    EXPECT_EQ(c->Find("Blocks"), nullptr);
    // Neither the header (under the empty text), nor an empty translation, nor a text under a context.
    EXPECT_EQ(c->Find(""), nullptr);
    EXPECT_EQ(c->Find("Untranslated"), nullptr);
    EXPECT_EQ(c->Find("menu\x04"
                      "Back"),
              nullptr);
    EXPECT_EQ(c->Find("Bac"), nullptr);
    EXPECT_EQ(c->Find("Backs"), nullptr);
    EXPECT_EQ(c->Size(), 3u);
    EXPECT_EQ(c->Header().rfind("Language: de\n", 0), 0u);
  }
}

TEST(MoCatalogue, UnsortedSourcesAreStillFoundAndTheFirstOfTwinsWins) {
  const auto c = MoCatalogue::Read(Build({{"Zebra", "Z"}, {"Apple", "A1"}, {"Mango", "M"}, {"Apple", "A2"}}));
  ASSERT_TRUE(c);
  for (const auto& [source, want] : Pairs{{"Apple", "A1"}, {"Mango", "M"}, {"Zebra", "Z"}}) {
    ASSERT_NE(c->Find(source), nullptr) << source;
    EXPECT_EQ(*c->Find(source), want);
  }
}

TEST(MoCatalogue, BrokenFilesAreRefused) {
  const std::string good = Build({{"Back", "Zurück"}, {"Buy", "Kaufen"}});
  ASSERT_TRUE(MoCatalogue::Read(good));
  // Offsets of the first source entry's length and offset words, and of its string.
  constexpr std::size_t kCount = 8, kSources = 12, kTranslations = 16, kLen0 = 28, kOff0 = 32;
  const std::size_t firstString = 28 + 2 * 16;

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", ""});
  cases.push_back({"a header cut short", good.substr(0, 27)});
  cases.push_back({"the tables cut off", good.substr(0, 40)});
  cases.push_back({"the last string's NUL cut off", good.substr(0, good.size() - 1)});
  {
    std::string b = good;
    b[0] = 'X';
    cases.push_back({"a wrong magic number", b});
  }
  {
    std::string b = good;
    Poke(b, 4, 2u << 16);
    cases.push_back({"an unknown major revision", b});
  }
  {
    std::string b = good;
    Poke(b, kCount, 0xffffffffu);
    cases.push_back({"a count far past the end", b});
  }
  {
    std::string b = good;
    Poke(b, kCount, 3);
    cases.push_back({"a count one entry too many", b});
  }
  {
    std::string b = good;
    Poke(b, kSources, 0xfffffff0u);
    cases.push_back({"the source table past the end", b});
  }
  {
    std::string b = good;
    Poke(b, kTranslations, static_cast<std::uint32_t>(b.size()) - 8);
    cases.push_back({"the translation table running off the end", b});
  }
  {
    std::string b = good;
    Poke(b, kOff0, 0xffffffffu);
    Poke(b, kLen0, 0xffffffffu);
    cases.push_back({"a string whose end wraps a 32-bit offset", b});
  }
  {
    std::string b = good;
    Poke(b, kOff0, static_cast<std::uint32_t>(b.size()));
    Poke(b, kLen0, 0);
    cases.push_back({"a string starting at the end", b});
  }
  {
    std::string b = good;
    Poke(b, kLen0, 5);  // "Back" is 4: its NUL falls inside, and after it stands the next string's first letter
    cases.push_back({"a string without its NUL", b});
  }
  {
    std::string b = good;
    b[firstString] = static_cast<char>(0xc3);  // a lead byte followed by 'a'
    cases.push_back({"a source that is not UTF-8", b});
  }
  cases.push_back({"an overlong UTF-8 form", Build({{"Back", "\xc0\xaf"}})});
  cases.push_back({"a UTF-8 surrogate", Build({{"Back", "\xed\xa0\x80"}})});
  cases.push_back({"a code point past U+10FFFF", Build({{"Back", "\xf4\x90\x80\x80"}})});
  cases.push_back({"a UTF-8 form cut short", Build({{"Back", "Zur\xc3"}})});

  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(MoCatalogue::Read(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Every cut and every single-byte change of a real catalogue, and random bytes behind a valid header:
// the reader may refuse them or read them, but must stay inside the bytes (the sanitizer build checks it).
TEST(MoCatalogue, DamagedRealCataloguesNeverReadOutsideTheBytes) {
  ASSERT_FALSE(builtin::Catalogues().empty());
  const std::string real(builtin::Catalogues().front().bytes);
  ASSERT_TRUE(MoCatalogue::Read(real));
  std::size_t read = 0;
  for (std::size_t cut = 0; cut < real.size(); ++cut) {
    // Cut anywhere before the last string's NUL, the file is refused.
    EXPECT_FALSE(MoCatalogue::Read(real.substr(0, cut))) << "cut at " << cut;
  }
  const std::size_t tables = std::min<std::size_t>(real.size(), 28 + 16 * 16);
  for (std::size_t at = 0; at < tables; ++at) {
    for (const unsigned char v : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
      std::string b = real;
      b[at] = static_cast<char>(v);
      if (const auto c = MoCatalogue::Read(b)) {
        ++read;
        (void)c->Find("Buy");
      }
    }
  }
  EXPECT_GT(read, 0u);  // changes inside strings' bytes leave a readable file
  std::mt19937 random(23);
  for (int round = 0; round < 2000; ++round) {
    std::string b = real.substr(0, 28);
    const std::size_t extra = random() % 512;
    for (std::size_t i = 0; i < extra; ++i) b.push_back(static_cast<char>(random() & 0xff));
    Poke(b, 8, static_cast<std::uint32_t>(random() % 64));
    Poke(b, 12, static_cast<std::uint32_t>(random() % 600));
    Poke(b, 16, static_cast<std::uint32_t>(random() % 600));
    if (const auto c = MoCatalogue::Read(b)) (void)c->Find("Back");
  }
}

}  // namespace
}  // namespace engine
