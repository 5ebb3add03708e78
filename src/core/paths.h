#pragma once
// Path rules on the text the settings keep (Windows spelling), and the
// conversion of such a path to one this machine can open.
#include <string>
#include <string_view>

namespace qx {

// The path up to and including its last '\', '/' or ':'; empty when it has none.
std::string FolderOf(std::string_view path);

// The separator this platform's own paths use.
#ifdef _WIN32
inline constexpr char kPathSep = '\\';
#else
inline constexpr char kPathSep = '/';
#endif

}  // namespace qx
