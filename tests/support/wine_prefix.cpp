/*
 * Makes the prefix's drive_c and dosdevices folders and, off Windows, links dosdevices/c: to
 * ../drive_c, as Wine lays out a prefix.
 */
#include "support/wine_prefix.h"

namespace qx::test {

namespace fs = std::filesystem;

WinePrefix::WinePrefix() : env_("WINEPREFIX", (dir_.path() / "prefix").string()) {
  fs::create_directories(drive_c());
  fs::create_directories(path() / "dosdevices");
#ifndef _WIN32
  fs::create_directory_symlink("../drive_c", path() / "dosdevices" / "c:");
#endif
}

}  // namespace qx::test
