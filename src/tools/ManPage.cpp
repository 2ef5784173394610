/*
 * Builds a manual page by splitting a template at its {flags} line, filling the placeholders in
 * each half and putting generated flag paragraphs between them. Inserted values go through
 * RoffText first, while the template's own markup is left as it stands. Font changes and paragraph
 * requests are added after that escaping, since escaping them would print them as text.
 */
#include "tools/ManPage.h"

#include <cctype>

namespace tools {
namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::string RoffText(std::string_view text) {
  std::string out;
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out += "\\&";
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else if (c == '\n')
      out += ' ';  // one flag, one body line
    else
      out += c;
  }
  return out;
}

std::string FlagEntries(const std::vector<app::FlagDoc>& flags) {
  std::string out;
  for (const app::FlagDoc& f : flags) {
    out += ".TP\n";
    if (f.shortName) out += "\\fB" + RoffText(f.shortName) + "\\fR, ";
    out += "\\fB" + RoffText(f.name ? f.name : "") + "\\fR";
    if (f.value) out += " \\fI" + RoffText(f.value) + "\\fR";
    out += '\n';
    std::string help = f.help ? f.help : "";
    if (!help.empty()) {
      help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
      if (help.back() != '.') help += '.';
    }
    out += RoffText(help) + '\n';
  }
  return out;
}

std::string FillManPage(std::string_view templ, const std::vector<app::FlagDoc>& flags, std::string_view version,
                        std::string_view date, std::string& error) {
  const std::string_view marker = "\n{flags}\n";
  const std::size_t at = templ.find(marker);
  if (at == std::string_view::npos) {
    error = "the template has no line {flags}";
    return {};
  }
  // The two halves are filled apart, so that a flag's help text is never
  // taken for a placeholder.
  const auto fill = [&](std::string_view part) {
    std::string s(part);
    ReplaceAll(s, "{version}", RoffText(version));
    ReplaceAll(s, "{date}", RoffText(date));
    return s;
  };
  // at + 1 keeps the newline before the marker, so the first .TP starts a line, where roff looks
  // for requests.
  return fill(templ.substr(0, at + 1)) + FlagEntries(flags) + fill(templ.substr(at + marker.size()));
}

}  // namespace tools
