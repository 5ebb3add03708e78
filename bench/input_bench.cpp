// Reads one input the way the utility does, for bench/input_bench.sh to
// measure (time and peak memory, by /usr/bin/time):
//   input_bench settings <qx_update.ini>   the three settings and the write-back of `data`
//   input_bench manifest <version.ini>     ReadVersionManifest
//   input_bench control <qx_update.INF>    the self-update's control file
//   input_bench notes <relnote.txt>        the notes memo's lines
//   input_bench systype <folder>           sys_type from <folder>/config.dbf
//   input_bench count <folder>             the record count of <folder>/update.dbf
// Prints what it read (or the error raised), so a run that read nothing is seen.
#include <cstdio>
#include <exception>
#include <string>

#include "core/app_state.h"
#include "core/ini_file.h"
#include "core/pos_tables.h"
#include "update/notes_file.h"
#include "update/self_update.h"
#include "update/version_manifest.h"

namespace {

std::string FolderOfFile(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string Run(const std::string& kind, const std::string& path) {
  using namespace qx;
  if (kind == "settings") {
    IniFile ini(path);
    const std::string pos = ini.ReadString("vintaro", "path", "c:\\vintaro\\vintaro.exe");
    const bool data = ini.ReadBool("vintaro", "data", false);
    const bool xfer = ini.ReadBool("vintaro", "xfer", true);
    ini.WriteBool("vintaro", "data", data);
    return "path=" + pos + " data=" + std::to_string(data) + " xfer=" + std::to_string(xfer);
  }
  if (kind == "manifest") {
    AppState state;
    state.shared.app_dir = FolderOfFile(path);
    ReadVersionManifest(state);
    return "current=" + std::to_string(state.update.web_version) +
           " party_stop=" + std::to_string(state.update.party_stop);
  }
  if (kind == "control") {
    const ControlFileReading reading = ReadControlFile(path);
    return reading.offer ? "offer " + reading.offer->version : "not usable: " + reading.error.substr(0, 120);
  }
  if (kind == "notes") {
    const auto lines = ReadNotesFile(path);
    if (!lines) return "no notes";
    std::size_t bytes = 0;
    for (const auto& line : *lines) bytes += line.size();
    return std::to_string(lines->size()) + " lines, " + std::to_string(bytes) + " bytes";
  }
  if (kind == "systype" || kind == "count") {
    SharedState state;
    state.pos_exe_path = (path.empty() || path.back() == '/' ? path : path + "/") + "vintaro.exe";
    return kind == "systype" ? "sys_type=" + std::to_string(ReadSysType(state))
                             : "records=" + std::to_string(CountUpdateRecords(state));
  }
  return "unknown kind " + kind;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: input_bench settings|manifest|control|notes|systype|count <path>\n");
    return 2;
  }
  try {
    std::printf("%s\n", Run(argv[1], argv[2]).c_str());
  } catch (const std::exception& e) {
    std::printf("raised: %.200s\n", e.what());
  }
  return 0;
}
