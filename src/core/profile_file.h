#pragma once
// The INI reader and writer the program uses for its settings, manifest and
// marker files: the system's profile functions on Windows (so files stay in
// the encoding Windows gives them), our portable IniFile elsewhere. Both have
// the same methods and raise the same "Unable to write to <path>".
#ifdef _WIN32
#include "platform/profile_ini.h"
namespace qx {
using ProfileFile = platform::ProfileIni;
}
#else
#include "core/ini_file.h"
namespace qx {
using ProfileFile = IniFile;
}
#endif
