#pragma once
// One Windows command line from separate arguments. A program's C runtime
// splits its command line back into arguments by its own rules (quotes
// group, backslashes are literal unless a quote follows them), so each
// argument is quoted to come back as it was: empty, or with spaces,
// quotes or a trailing backslash.
#include <string>
#include <string_view>
#include <vector>

namespace qx::platform {

inline std::wstring QuotedArgument(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(arg);
  }
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote each backslash is doubled and the quote escaped.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Before the closing quote too.
  out.append(2 * backslashes, L'\\');
  out.push_back(L'"');
  return out;
}

inline std::wstring CommandLine(const std::vector<std::wstring>& args) {
  std::wstring line;
  for (const auto& a : args) {
    if (!line.empty()) line.push_back(L' ');
    line += QuotedArgument(a);
  }
  return line;
}

}  // namespace qx::platform
