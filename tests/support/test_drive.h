#pragma once
// A drive of a test's own, on which its POS lives: paths are written on it
// as the settings keep them (Path("vintaro\\vintaro.exe") gives
// "c:\vintaro\vintaro.exe" on Linux),
// and its root is a fresh folder of this machine, removed afterwards.
//
// Elsewhere than on Windows the POS runs under Wine: the drive is c: of a
// temporary Wine prefix that WINEPREFIX points at while the object lives.
// On Windows it is a free drive letter standing for the folder, as `subst`
// makes one (under Wine, an entry of the prefix's drive map).
#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.h"
#include "support/wine_prefix.h"

namespace qx::test {

class TestDrive {
 public:
  TestDrive();
  ~TestDrive();
  TestDrive(const TestDrive&) = delete;
  TestDrive& operator=(const TestDrive&) = delete;

  // The drive as the settings write it, "c:".
  const std::string& name() const { return name_; }
  // name() + "\" + rest: a path on the drive in the settings' spelling.
  std::string Path(std::string_view rest) const { return name_ + "\\" + std::string(rest); }
  // The folder that the drive's root stands for.
  const std::filesystem::path& root() const { return root_; }
  // A fresh folder holding root() and whatever the drive map needs, nothing else.
  const std::filesystem::path& top() const;

 private:
#ifdef _WIN32
  TempDir dir_;
  std::string map_entry_;  // under Wine: the drive map's entry; else empty
#else
  WinePrefix prefix_;  // its drive c:
#endif
  std::filesystem::path root_;
  std::string name_;
};

}  // namespace qx::test
