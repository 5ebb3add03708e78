#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/folder_index.h"
#include "platform/host_path.h"
#include "platform/path_text.h"

namespace qx::platform {
namespace {

// The entry of `dir` that stands for `name` as Windows would find it, or
// `name` itself when there is none (so a file about to be created keeps it).
std::string MatchEntry(const std::string& dir, const std::string& name) {
  return FindSpelling(PathFromUtf8(dir), name).value_or(name);
}

// Always absolute: a relative prefix would resolve differently once the
// working folder changes (the self-update makes the utility's folder current).
std::string WinePrefix() {
  if (const char* p = std::getenv("WINEPREFIX"); p != nullptr && *p != '\0') {
    std::error_code ec;
    const auto abs = std::filesystem::absolute(p, ec);
    std::string out = ec ? std::string(p) : abs.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.wine";
}

}  // namespace

std::string ToHostPath(const PosPath& pos_path) {
  const std::string_view path = pos_path.text();
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     std::isalpha(static_cast<unsigned char>(path[0])) != 0;
  if (!drive) return std::string(path);

  std::string drive_dir = WinePrefix() + "/dosdevices/";
  drive_dir += AsciiLower(path[0]);
  drive_dir += ':';

  // Split the rest on either separator; "." and ".." are kept as Windows
  // would resolve them, relative to the drive.
  std::vector<std::string> parts;
  std::string part;
  for (char c : path.substr(2)) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);

  std::string out = drive_dir;
  std::vector<std::string> kept;
  for (const auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(p);
  }
  for (const auto& p : kept) out = out + "/" + MatchEntry(out, p);
  const bool trailing = !path.empty() && (path.back() == '\\' || path.back() == '/');
  if (trailing || kept.empty()) out += "/";
  return out;
}

}  // namespace qx::platform
