/*
 * Checks how the manual page is made from a template and the program's list of flags. Text is
 * first escaped for roff, flags are then turned into tagged paragraphs, and both go into the
 * template's placeholders. The expected strings are complete, so a change in spacing or escaping
 * fails here too.
 */
#include <gtest/gtest.h>

#include "tools/ManPage.h"

namespace {

// Roff takes a dot or a quote at the start of a line as a request, so only there is \& put in
// front; in mid-line both stay as they are. A line break becomes a space, so what follows it
// cannot start a request.
TEST(ManPage, RoffTextEscapesWhatRoffWouldRead) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain words", "plain words"},
      {"--frames", "\\-\\-frames"},
      {"C:\\dir", "C:\\edir"},
      {".hidden request", "\\&.hidden request"},
      {"'quoted request", "\\&'quoted request"},
      {"mid. dot and 'quote", "mid. dot and 'quote"},
      {"two\nlines", "two lines"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::RoffText(c.in), c.out) << c.in;
}

TEST(ManPage, SwitchesAndValuedFlagsBecomeTaggedParagraphs) {
  const std::vector<app::FlagDoc> flags = {
      {nullptr, "--mute", nullptr, "no sound"},
      {nullptr, "--size", "WxH", "window size (default 1280x720)"},
      {nullptr, "--done", nullptr, "already a sentence."},
      {"-h", "--help", nullptr, "print this list"},
  };
  // The help text gets a capital and a full stop, but a stop already there is not doubled. A
  // flag's value is set in italics after its bold name.
  EXPECT_EQ(tools::FlagEntries(flags),
            ".TP\n\\fB\\-\\-mute\\fR\nNo sound.\n"
            ".TP\n\\fB\\-\\-size\\fR \\fIWxH\\fR\nWindow size (default 1280x720).\n"
            ".TP\n\\fB\\-\\-done\\fR\nAlready a sentence.\n"
            ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nPrint this list.\n");
}

TEST(ManPage, FillsPlaceholdersButNotInsideFlagHelp) {
  const std::vector<app::FlagDoc> flags = {{nullptr, "--odd", nullptr, "mentions {version} and {date}"}};
  std::string error;
  const std::string page =
      tools::FillManPage(".TH T 6 \"{date}\" \"t {version}\"\n.SH OPTIONS\n{flags}\n.SH END {version}\n", flags,
                         "1.2-3", "2026-01-02", error);
  EXPECT_EQ(error, "");
  // The version and date are escaped as they go in, so 1.2-3 becomes 1.2\-3. Braces in a flag's
  // help survive because inserted text is not searched for placeholders again.
  EXPECT_EQ(page,
            ".TH T 6 \"2026\\-01\\-02\" \"t 1.2\\-3\"\n.SH OPTIONS\n"
            ".TP\n\\fB\\-\\-odd\\fR\nMentions {version} and {date}.\n"
            ".SH END 1.2\\-3\n");
}

TEST(ManPage, TemplateWithoutFlagsLineIsAnError) {
  std::string error;
  // {flags} must have a line to itself; otherwise the page comes back empty and the error is
  // filled in.
  EXPECT_EQ(tools::FillManPage(".TH T 6\n{flags} inline\n", {}, "1", "d", error), "");
  EXPECT_NE(error, "");
}

}  // namespace
