#pragma once
// A fresh folder under the system's temporary folder, removed with its content.
#include <filesystem>
#include <string>

namespace qx::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() + name, as UTF-8 text.
  std::string file(const std::string& name) const;
  // The folder with a trailing separator, as app_dir is kept.
  std::string dir_with_sep() const {
    return path_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
  }

 private:
  std::filesystem::path path_;
};

// A path given as text is UTF-8, as the code under test spells paths.
void WriteFile(const std::filesystem::path& path, const std::string& content);
void WriteFile(const std::string& path, const std::string& content);
void WriteFile(const char* path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);
std::string ReadFile(const std::string& path);
std::string ReadFile(const char* path);

// `text` (lines ended by LF) with this system's line ends: CRLF on Windows.
// A text file arrives so from the server in ASCII mode.
std::string WithLocalLineEnds(const std::string& text);

}  // namespace qx::test
