// The manual page, written from the same flag table that --help prints, so
// the two cannot drift apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Flags.h"

namespace tools {

// Text made safe for a roff body line: backslashes and hyphens escaped, and a
// leading dot or quote kept from being read as a request.
std::string RoffText(std::string_view text);

// One tagged paragraph per flag.
std::string FlagEntries(const std::vector<app::FlagDoc>& flags);

// The template with {version}, {date} and a line holding just {flags} filled in.
// Empty, with `error` set, when the template has no {flags} line.
std::string FillManPage(std::string_view templ, const std::vector<app::FlagDoc>& flags, std::string_view version,
                        std::string_view date, std::string& error);

}  // namespace tools
