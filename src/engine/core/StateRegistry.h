// Game state that dumps show under "Class.field" names: each entry reads its
// value from the engine being dumped and renders it as JSON.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {

class Engine;

class StateRegistry {
 public:
  // Reads the value from the engine whose state is dumped.
  using Reader = std::function<std::string(const Engine&)>;
  static void Register(const std::string& name, Reader reader);
  static const std::map<std::string, Reader>& All();
};

// JSON helpers shared by dumps and reports.
std::string JsonString(const std::string& s);
std::string JsonNumber(double v);

}  // namespace engine
