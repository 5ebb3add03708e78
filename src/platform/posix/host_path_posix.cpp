#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "platform/host_path.h"

namespace qx::platform {
namespace {

bool Exists(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case, or
// `name` itself when there is none (so a file about to be created keeps it).
std::string MatchEntry(const std::string& dir, const std::string& name) {
  if (Exists(dir + "/" + name)) return name;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return name;
  std::string found = name;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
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

std::string ToHostPath(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     std::isalpha(static_cast<unsigned char>(path[0])) != 0;
  if (!drive) return std::string(path);

  std::string drive_dir = WinePrefix() + "/dosdevices/";
  drive_dir += static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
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
