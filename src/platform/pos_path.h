#pragma once
// A path as the settings keep it and the POS spells it: Windows form, UTF-8
// ("c:\vintaro\vintaro.exe"). It is its own type so that it can never be
// opened by mistake as a path of this machine: ToHostPath (host_path.h) is
// the one place where it becomes one.
#include <string>
#include <string_view>
#include <utility>

namespace qx {

// The path up to and including its last '\', '/' or ':'; empty when it has none.
std::string FolderOf(std::string_view path);

class PosPath {
 public:
  PosPath() = default;
  explicit PosPath(std::string text) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }

  // The folder part, as FolderOf gives it ("c:\vintaro\").
  PosPath Folder() const { return PosPath(FolderOf(text_)); }
  // `name` written after this path, as a file of the folder it names.
  PosPath operator+(std::string_view name) const { return PosPath(text_ + std::string(name)); }

  friend bool operator==(const PosPath&, const PosPath&) = default;

 private:
  std::string text_;
};

}  // namespace qx
