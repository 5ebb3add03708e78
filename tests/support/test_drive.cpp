#include "support/test_drive.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "support/linux_program.h"
#include "support/wine.h"
#endif

namespace qx::test {

#ifndef _WIN32

TestDrive::TestDrive() : root_(prefix_.drive_c()), name_("c:") {}

TestDrive::~TestDrive() = default;

const std::filesystem::path& TestDrive::top() const { return prefix_.top(); }

#else

namespace {

// Wine keeps its drive letters as symbolic links in the prefix's
// dosdevices folder, looked up at each use: a new link is a new drive.
// Wine's own default prefix is ~/.wine.
std::string WineDriveMap() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && *prefix != '\0') return std::string(prefix) + "/dosdevices/";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    throw std::runtime_error("neither WINEPREFIX nor HOME is set: no drive map for a test drive");
  }
  return std::string(home) + "/.wine/dosdevices/";
}

}  // namespace

TestDrive::TestDrive() {
  root_ = dir_.path() / "drive";
  std::filesystem::create_directories(root_);
  const std::wstring target = root_.wstring();
  // A letter nobody uses; ln refuses one that another program took meanwhile.
  for (wchar_t letter = L'q'; letter <= L'y' && name_.empty(); ++letter) {
    const std::wstring drive{letter, L':'};
    if (GetDriveTypeW((drive + L"\\").c_str()) != DRIVE_NO_ROOT_DIR) continue;
    const std::string name{static_cast<char>(letter), ':'};
    if (UnderWine()) {
      const std::string entry = WineDriveMap() + name;
      const std::string made = RunLinuxProgram(
          {"/bin/sh", "-c", "ln -s \"$1\" \"$2\" && echo made", "sh", LinuxPath(root_), entry});
      if (made != "made\n") continue;
      map_entry_ = entry;
    } else if (!DefineDosDeviceW(0, drive.c_str(), target.c_str())) {
      continue;
    }
    name_ = name;
  }
  if (name_.empty()) throw std::runtime_error("no free drive letter for a test drive");
}

TestDrive::~TestDrive() {
  if (!map_entry_.empty()) {
    try {
      RunLinuxProgram({"/bin/rm", "-f", map_entry_});
    } catch (const std::exception&) {
      // A letter left over stands for a folder that is gone: harmless.
    }
  } else {
    const std::wstring drive{static_cast<wchar_t>(name_[0]), L':'};
    DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive.c_str(),
                     root_.wstring().c_str());
  }
}

const std::filesystem::path& TestDrive::top() const { return dir_.path(); }

#endif

}  // namespace qx::test
