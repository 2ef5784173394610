#include "engine/platform/Platform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "engine/core/Log.h"

#ifndef TOWER_VERSION
#define TOWER_VERSION "0.0.0"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {
std::optional<std::string>& Override() {
  static std::optional<std::string> o;
  return o;
}

struct PrefState {
  bool loaded = false;
  std::string loadedFrom;
  std::map<std::string, std::string> values;
};
PrefState& Prefs() {
  static PrefState p;
  return p;
}

std::string PrefPath() { return DataDirectory::Path() + "/prefs.txt"; }

// Keys and values are stored one pair a line as key=value with \\, \n and \=
// escaped, so any text round-trips.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '\\') o += "\\\\";
    else if (c == '\n') o += "\\n";
    else if (c == '=') o += "\\e";
    else o += c;
  }
  return o;
}
bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) return false;
    if (s[i] == '\\') out += '\\';
    else if (s[i] == 'n') out += '\n';
    else if (s[i] == 'e') out += '=';
    else return false;
  }
  return true;
}

void LoadPrefs() {
  auto& p = Prefs();
  const std::string path = PrefPath();
  if (p.loaded && p.loadedFrom == path) return;
  p.loaded = true;
  p.loadedFrom = path;
  p.values.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  int lineNo = 0;
  bool bad = false;
  std::map<std::string, std::string> values;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    auto eq = line.find('=');
    std::string k, v;
    if (eq == std::string::npos || !Unescape(line.substr(0, eq), k) || !Unescape(line.substr(eq + 1), v)) {
      bad = true;
      break;
    }
    values[k] = v;
  }
  if (bad) {
    Log::Error("preferences file " + path + " is unreadable at line " + std::to_string(lineNo) +
               "; using empty preferences");
    return;
  }
  p.values = std::move(values);
}

void SavePrefs() {
  auto& p = Prefs();
  const std::string path = PrefPath();
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const auto& [k, v] : p.values) out << Escape(k) << '=' << Escape(v) << '\n';
    out.flush();
    if (!out) {
      Log::Error("could not write preferences to " + tmp);
      return;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) Log::Error("could not replace preferences file " + path + ": " + ec.message());
}
}  // namespace

void DataDirectory::SetOverride(const std::string& dir) { Override() = dir; }
void DataDirectory::ClearOverride() { Override().reset(); }

std::string DataDirectory::Path() {
  std::string dir;
  if (Override()) {
    dir = *Override();
  } else if (const char* env = std::getenv("TOWER_DATA_DIR"); env && *env) {
    dir = env;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    dir = std::string(xdg) + "/tower";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::string(home) + "/.local/share/tower";
  } else {
    dir = "./tower-data";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
  LoadPrefs();
  auto it = Prefs().values.find(key);
  return it == Prefs().values.end() ? defaultValue : it->second;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
  LoadPrefs();
  Prefs().values[key] = value;
  SavePrefs();
}

bool Preferences::HasKey(const std::string& key) {
  LoadPrefs();
  return Prefs().values.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
  LoadPrefs();
  if (Prefs().values.erase(key)) SavePrefs();
}

void Preferences::Reload() { Prefs().loaded = false; }

std::string AppVersion() { return TOWER_VERSION; }

namespace {
UrlOpener::Handler& UrlHandler() {
  static UrlOpener::Handler h = nullptr;
  return h;
}
std::vector<std::string>& UrlRequests() {
  static std::vector<std::string> r;
  return r;
}
}  // namespace

bool UrlOpener::IsAllowed(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  if (!scheme) return false;
  const std::size_t start = url.find("://") + 3;
  if (start >= url.size()) return false;  // no host
  for (unsigned char c : url) {
    if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
  }
  return true;
}

bool UrlOpener::Open(const std::string& url) {
  if (!IsAllowed(url)) {
    Log::Warning("refused to open a page that is not an http or https address");
    return false;
  }
  UrlRequests().push_back(url);
  if (UrlHandler()) return UrlHandler()(url);
  return true;
}

void UrlOpener::SetHandler(Handler h) { UrlHandler() = h; }
const std::vector<std::string>& UrlOpener::Requests() { return UrlRequests(); }
void UrlOpener::ClearRequests() { UrlRequests().clear(); }

}  // namespace engine
