#pragma once
// An environment variable set (or removed) for the life of the object, then
// put back as it was. TZ takes effect at once (tzset).
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
 public:
  // nullopt removes the variable.
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    apply(value);
  }
  ~ScopedEnv() { apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void apply(const std::optional<std::string>& value) {
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
    if (name_ == "TZ") tzset();
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
