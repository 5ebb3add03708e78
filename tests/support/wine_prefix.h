#pragma once
// A Wine prefix in a temporary folder, drive c: made as Wine makes it
// (dosdevices/c: -> ../drive_c), and WINEPREFIX pointing at it for the life
// of the object. POSIX only: on Windows paths stand as they are.
#include <filesystem>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace qx::test {

class WinePrefix {
 public:
  WinePrefix();

  // The prefix itself.
  std::filesystem::path path() const { return dir_.path() / "prefix"; }
  // The folder that c:\ stands for.
  std::filesystem::path drive_c() const { return path() / "drive_c"; }
  // The temporary folder the prefix is made in, to see what lands beside it.
  const std::filesystem::path& top() const { return dir_.path(); }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

}  // namespace qx::test
