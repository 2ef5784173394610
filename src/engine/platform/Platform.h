// Platform services: the per-user data folder, the preferences store, the
// application version and opening web pages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Per-user folder for saves, preferences and the log. Resolution order: an
// explicit override (the --data-dir flag), the TOWER_DATA_DIR environment
// variable, then $XDG_DATA_HOME/tower (or ~/.local/share/tower).
class DataDirectory {
 public:
  static void SetOverride(const std::string& dir);
  static void ClearOverride();
  // The folder, created if missing; no trailing slash.
  static std::string Path();
};

// String values by key in one small text file in the data folder, written
// atomically and durably. Unreadable content is logged and treated as empty.
class Preferences {
 public:
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  // Forget the cached content so the next call reads the file again.
  static void Reload();
  // Why the file could not be read (it is then treated as empty); empty when
  // it could, or when there is none.
  static std::string Problem();
};

std::string AppVersion();

// Opening a web page never goes through a shell, and only http and https
// addresses open. Headless runs only record the request.
class UrlOpener {
 public:
  // Returns false (and logs) for anything but an http or https address.
  static bool Open(const std::string& url);
  static bool IsAllowed(const std::string& url);
  // Set by the front end to really open pages; headless runs leave it unset.
  using Handler = bool (*)(const std::string&);
  static void SetHandler(Handler h);
  static const std::vector<std::string>& Requests();
  static void ClearRequests();
};

}  // namespace engine
