// Any bytes as the name stored for a ZIP entry: a name that is accepted
// gives parts that each name one file or folder Windows will create as
// such (no separator, drive, stream, device, climbing part or name Windows
// would strip), so the path stays below the extraction root; the parts are
// the name's own, in order; and confining them again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "install/archive_entry_path.h"

namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "entry_path_fuzz: %s\n", what);
  std::abort();
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsDevice(std::string_view part) {
  const std::string stem = Upper(part.substr(0, part.find('.')));
  for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (stem == name) return true;
  }
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

void CheckPart(std::string_view part) {
  if (part.empty() || part == "." || part == "..") Violation("an empty or dot part");
  for (const char c : part) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) Violation("a control character");
    if (c == '/' || c == '\\' || c == ':') Violation("a separator, drive or stream in a part");
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') Violation("a reserved character");
  }
  if (part.back() == '.' || part.back() == ' ') Violation("a part Windows would strip");
  if (IsDevice(part)) Violation("a device name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const qx::EntryPath path = qx::ConfineEntryPath(name);
  if (!path.ok()) {
    if (!path.parts.empty()) Violation("a refused name left parts behind");
    return 0;
  }
  if (path.parts.empty() && !path.is_directory) Violation("an accepted file name without parts");

  std::size_t at = 0;
  std::string joined;
  std::filesystem::path below("/root");
  for (const std::string& part : path.parts) {
    CheckPart(part);
    at = name.find(part, at);
    if (at == std::string_view::npos) Violation("a part that is not in the name, in order");
    at += part.size();
    joined += (joined.empty() ? "" : "/") + part;
    below /= part;
  }
  const std::string normal = below.lexically_normal().generic_string();
  if (normal.rfind("/root/", 0) != 0 && !(path.parts.empty() && normal == "/root")) {
    Violation("the path leaves the root");
  }

  const qx::EntryPath again = qx::ConfineEntryPath(path.parts.empty() ? "./" : joined + (path.is_directory ? "/" : ""));
  if (!again.ok() || again.parts != path.parts || again.is_directory != path.is_directory) {
    Violation("confining the parts again changes them");
  }
  return 0;
}
