#pragma once
// Where a table named in a statement lies in a folder.
#include <string>
#include <string_view>

namespace qx {

// The file of table `table` in `folder` (a host path; empty means the
// current folder, as an empty database folder does for an xBase engine).
// "config" is config.dbf, then a file named just config; "update.dbf" is
// that file. Names match without regard to case, as on Windows, so
// CONFIG.DBF is found too. Empty text when there is no such file.
std::string FindTableFile(const std::string& folder, std::string_view table);

}  // namespace qx
