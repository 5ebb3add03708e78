#pragma once
// An environment variable set for the lifetime of the object, then put back
// as it was (or removed, when it was not set).
#include <optional>
#include <string>

namespace qx::test {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Sets `name` to `value`, or removes it for nullopt; on Windows also in the
// process environment that the Windows functions read.
void SetEnv(const std::string& name, const std::optional<std::string>& value);

}  // namespace qx::test
