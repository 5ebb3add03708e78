#pragma once
// A Wine prefix in a temporary folder: WINEPREFIX points at it for the life
// of the object, and drive C is dosdevices/c: -> ../drive_c as Wine makes it.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace qx::test {

class WinePrefix {
 public:
  WinePrefix() {
    namespace fs = std::filesystem;
    fs::create_directories(dir_.path() / "prefix" / "dosdevices");
    fs::create_directories(drive_c());
    fs::create_symlink("../drive_c", dir_.path() / "prefix" / "dosdevices" / "c:");
    if (const char* old = std::getenv("WINEPREFIX")) saved_ = old;
    ::setenv("WINEPREFIX", (dir_.path() / "prefix").c_str(), 1);
  }
  ~WinePrefix() {
    if (saved_) {
      ::setenv("WINEPREFIX", saved_->c_str(), 1);
    } else {
      ::unsetenv("WINEPREFIX");
    }
  }
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  // The folder that c:\ stands for.
  std::filesystem::path drive_c() const { return dir_.path() / "prefix" / "drive_c"; }
  // The whole temporary folder, prefix and all.
  const std::filesystem::path& top() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::optional<std::string> saved_;
};

}  // namespace qx::test
