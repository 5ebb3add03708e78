#pragma once
// Sets an environment variable for the lifetime of the object, then puts
// back what was there (or nothing).
#include <cstdlib>
#include <optional>
#include <string>

namespace qx::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value.c_str());
  }
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // null: removed.
  void Set(const char* value) {
#ifdef _WIN32
    // Also the process environment that the Windows functions read.
    _putenv_s(name_, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace qx::test
