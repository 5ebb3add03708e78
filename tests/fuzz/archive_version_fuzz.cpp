// Any bytes as an archive name: the version characters are the three from
// the 6th (a name starting with "PAT" in any letter case) or from the 8th,
// only the name's own and never past its end; a number comes out only when
// all three are there and are digits, and it is what they spell. The first
// input byte also picks the position VersionCharsAt reads from, which must
// agree with the rule at 6 and 8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "update/archive_version.h"

namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "archive_version_fuzz: %s\n", what);
  std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithPat(std::string_view name) {
  if (name.size() < 3) return false;
  const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return up(name[0]) == 'P' && up(name[1]) == 'A' && up(name[2]) == 'T';
}

// The three characters from `first` (counting from 1) spelled as a number
// by hand, for comparison.
std::optional<std::int32_t> Expected(std::string_view name, std::size_t first) {
  if (first == 0 || first + 2 > name.size()) return std::nullopt;
  std::int32_t value = 0;
  for (std::size_t i = first - 1; i < first + 2; ++i) {
    if (!IsDigit(name[i])) return std::nullopt;
    value = value * 10 + (name[i] - '0');
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::size_t first = StartsWithPat(name) ? 6 : 8;

  const std::string text = qx::ArchiveVersionText(name);
  if (text.size() > 3) Violation("more than three version characters");
  const std::string_view own = first - 1 < name.size() ? name.substr(first - 1, 3) : std::string_view();
  if (text != own) Violation("version characters other than the name's own at the rule's place");

  const auto number = qx::ArchiveVersionNo(name);
  if (number != Expected(name, first)) Violation("a number other than the three digits spell");
  if (number && (*number < 0 || *number > 999)) Violation("a number beyond three digits");
  if (number.has_value() != (text.size() == 3 && IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2]))) {
    Violation("a number without three digits, or none with them");
  }
  if (qx::VersionCharsAt(name, first) != number) Violation("the two readers disagree at the rule's place");

  // Any position, from the first byte: within the name, at its end, past it.
  const std::size_t at = size > 0 ? data[0] % (size + 4) : 0;
  if (qx::VersionCharsAt(name, at) != Expected(name, at)) Violation("VersionCharsAt misreads a position");
  return 0;
}
