/*
 * Finds and creates the data folder, keeps string preferences in a text file inside it, and passes
 * web addresses to a handler. Preferences are read on first use and cached together with the path
 * they came from, so a change of folder brings a new read; a change of value writes the whole file
 * again. The folder override, the preferences and the handler are function statics without a lock,
 * so calls must not overlap across threads.
 */
#include "engine/platform/Platform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/SafeFile.h"

#ifndef TOWER_VERSION
// Used when the build defines no version of its own.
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
  std::string problem;  // why the file could not be read; empty when it could (or is absent)
};
PrefState& Prefs() {
  static PrefState p;
  return p;
}

std::string PrefPath() { return DataDirectory::Path() + "/prefs.txt"; }

// Keys and values are stored one pair a line as key=value with \\, \n, \e (=)
// and \xHH (other control bytes) escaped, so any text round-trips and a raw
// control byte in the file can only mean damage.
std::string Escape(const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  std::string o;
  for (char c : s) {
    // A plain char may be negative, so the control-byte test needs the unsigned value. Bytes from
    // 0x80 up then pass unescaped, and UTF-8 text stays readable in the file.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') o += "\\\\";
    else if (c == '\n') o += "\\n";
    else if (c == '=') o += "\\e";
    else if (u < 0x20 || u == 0x7f) o += std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
    else o += c;
  }
  return o;
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
bool Unescape(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto u = static_cast<unsigned char>(s[i]);
    if (u < 0x20 || u == 0x7f) return false;
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // Steps on to the character after the backslash; a backslash that ends the text is refused.
    if (++i >= s.size()) return false;
    if (s[i] == '\\') out += '\\';
    else if (s[i] == 'n') out += '\n';
    else if (s[i] == 'e') out += '=';
    else if (s[i] == 'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      // \x1f gives 1 * 16 + 15 = 31.
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else return false;
  }
  return true;
}

// Preferences are a few short lines; anything this big is not ours.
constexpr std::size_t kMaxPrefBytes = 64 * 1024;

// Empty result when the text holds pairs only; else why it does not.
std::string ParsePrefs(std::string_view text, std::map<std::string, std::string>& values) {
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineNo;
    if (line.empty()) continue;
    // Splits at the first '='. One that belongs to a key was written as \e, so it cannot end the
    // key early.
    const auto eq = line.find('=');
    std::string k, v;
    if (eq == std::string_view::npos || !Unescape(line.substr(0, eq), k) ||
        !Unescape(line.substr(eq + 1), v)) {
      return "line " + std::to_string(lineNo) + " is not a key=value pair";
    }
    // If a key appears twice, the later line wins.
    values[k] = v;
  }
  return {};
}

void LoadPrefs() {
  auto& p = Prefs();
  const std::string path = PrefPath();
  if (p.loaded && p.loadedFrom == path) return;
  // Set before the read, so a file that cannot be used is not read and logged again at each
  // access, but only after Reload or a change of path.
  p.loaded = true;
  p.loadedFrom = path;
  p.values.clear();
  p.problem.clear();
  const FileRead file = ReadRegularFile(path, kMaxPrefBytes);
  // An absent file is no problem: the values are empty and nothing is logged.
  if (file.missing) return;
  if (file.error.empty() && file.fileSize > kMaxPrefBytes) {
    p.problem = "it holds " + std::to_string(file.fileSize) + " bytes, far more than preferences take";
  } else if (!file.error.empty()) {
    p.problem = file.error;
  } else {
    // Parsed into a local map, because ParsePrefs may have stored some pairs before it meets a bad
    // line; either the whole file counts or none of it.
    std::map<std::string, std::string> values;
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    p.problem = ParsePrefs(text, values);
    if (p.problem.empty()) p.values = std::move(values);
  }
  if (!p.problem.empty())
    Log::Error("preferences file " + path + " is unreadable (" + p.problem + "); using empty preferences");
}

void SavePrefs() {
  auto& p = Prefs();
  std::string text;
  // The key "a=b" with the value "c" becomes a\eb=c, which leaves one bare '=' on the line.
  for (const auto& [k, v] : p.values) text += Escape(k) + '=' + Escape(v) + '\n';
  const std::string path = PrefPath();
  if (auto err = ReplaceFile(path, text)) Log::Error("could not write the preferences file " + path + ": " + *err);
}
}  // namespace

void DataDirectory::SetOverride(const std::string& dir) { Override() = dir; }
void DataDirectory::ClearOverride() { Override().reset(); }

std::string DataDirectory::Path() {
  std::string dir;
  // The first source that is set wins, and an empty variable counts as unset. TOWER_DATA_DIR=/data
  // is used as it stands, while XDG_DATA_HOME=/data gives /data/tower.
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
  // With an error code create_directories reports a failure without throwing. The code is not
  // looked at, so a returned path does not prove that the folder exists.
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
  // The file is left untouched when the key was not there.
  if (Prefs().values.erase(key)) SavePrefs();
}

void Preferences::Reload() { Prefs().loaded = false; }

std::string Preferences::Problem() {
  LoadPrefs();
  return Prefs().problem;
}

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
  // Recorded before the handler runs, so Requests also lists an address that the handler fails to
  // open. With no handler, recording it counts as success.
  UrlRequests().push_back(url);
  if (UrlHandler()) return UrlHandler()(url);
  return true;
}

void UrlOpener::SetHandler(Handler h) { UrlHandler() = h; }
const std::vector<std::string>& UrlOpener::Requests() { return UrlRequests(); }
void UrlOpener::ClearRequests() { UrlRequests().clear(); }

}  // namespace engine
