/*
 * Gives each test its own new folder under the system temp directory and deletes it, with
 * everything in it, on destruction. It also provides whole-file read and write helpers that take a
 * path, a UTF-8 string or a C string, and a converter to Windows line ends.
 */
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/path_text.h"

namespace qx::test {

#ifdef _WIN32
// No mkdtemp here: try random names until one is created by us.
TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // Each try uses eight hex digits from random_device. create_directory returns false for a name
    // that already exists, so a taken name is retried, up to 100 times.
    std::snprintf(name, sizeof name, "qx_test_%08x", static_cast<unsigned>(rd()));
    const auto candidate = std::filesystem::temp_directory_path() / name;
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}
#else
TempDir::TempDir() {
  // mkdtemp replaces XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::string tmpl = (std::filesystem::temp_directory_path() / "qx_test_XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}
#endif

TempDir::~TempDir() {
  std::error_code ec;
  // Restore write permission that a test may have taken away.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Errors are collected in ec and ignored. Adding owner rwx to each entry lets remove_all
    // delete what a test made read-only.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  // Binary mode writes the bytes unchanged, and trunc replaces any old content.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + PathToUtf8(path));
  out << content;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + PathToUtf8(path));
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// UTF-8 text goes through PathFromUtf8 before the path is opened.
void WriteFile(const std::string& path, const std::string& content) {
  WriteFile(PathFromUtf8(path), content);
}

void WriteFile(const char* path, const std::string& content) {
  WriteFile(PathFromUtf8(path), content);
}

std::string ReadFile(const std::string& path) { return ReadFile(PathFromUtf8(path)); }

std::string ReadFile(const char* path) { return ReadFile(PathFromUtf8(path)); }

std::string TempDir::file(const std::string& name) const {
  return PathToUtf8(path_ / PathFromUtf8(name));
}

std::string WithLocalLineEnds(const std::string& text) {
#ifdef _WIN32
  std::string out;
  for (const char c : text) {
    // For example, "a\nb" becomes "a\r\nb", and an existing "\r\n" becomes "\r\r\n".
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
#else
  return text;
#endif
}

}  // namespace qx::test
