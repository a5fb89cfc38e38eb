// An environment variable set for the life of one object and given back its earlier
// value (or unset again) after it. A test that points the game at a server of its own
// must not leave the variable unset behind it: the next test of the program would then
// reach the game's default server instead of the suite's closed port.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedVariable {
 public:
  explicit ScopedVariable(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) before_ = v;
  }
  ScopedVariable(const char* name, const std::string& value) : ScopedVariable(name) { Set(value); }
  ~ScopedVariable() {
    if (before_) {
      setenv(name_, before_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  void Set(const std::string& value) const { setenv(name_, value.c_str(), 1); }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

}  // namespace testsupport
