#pragma once
// The process-wide variables that every command reads and writes. One
// instance per process, passed by reference; tests make a fresh one each.
#include <cstdint>
#include <string>

#include "platform/pos_path.h"

namespace qx {

// Filled while the main window is created (settings, command line, POS table).
struct SharedState {
  std::string app_dir;       // folder of the running executable, with its trailing separator
  PosPath pos_exe_path;      // POS executable as Windows writes it, e.g. c:\vintaro\vintaro.exe
  PosPath pos_dir;           // folder of pos_exe_path at start-up; not derived again on Save
  bool send_data = false;    // upload the store data file during a check
  bool xfer = false;         // passive-mode FTP (labelled "Active Xfer")
  std::int32_t sys_type = 0; // 2 is a Party/Smoke store
  bool debug_mode = false;   // /DEBUG as first parameter
};

// Left by the update check and the patch command; never saved.
struct UpdateState {
  std::int32_t liquor_req = 0;
  std::int32_t party_stop = 0;
  std::int32_t web_version = 0;
  std::string web_archive;
  std::string update_archive;
  std::string install_archive;
  std::string local_version_text;
  std::int32_t local_version_no = 0;
  std::int32_t web_version_no = 0;
  std::int32_t archive_version_no = 0;
  bool quiet_check = false;
  bool update_offered = false;
  bool unpack_ok = false;  // set before an extraction, cleared by a failed item
};

struct AppState {
  SharedState shared;
  UpdateState update;
};

}  // namespace qx
