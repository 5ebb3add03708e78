#pragma once
// The self-update's log, app_dir + "update.log": one line per step,
// "dd/mm/yyyy hh:nn <text>", appended. A log that cannot be written never
// stops an update.
#include <string>

namespace qx {

inline constexpr const char* kUpdateLogName = "update.log";

class UpdateLog {
 public:
  explicit UpdateLog(std::string path) : path_(std::move(path)) {}
  void Write(const std::string& text) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace qx
