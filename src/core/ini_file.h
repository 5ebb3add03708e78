#pragma once
// An INI file with the semantics of the Windows profile functions: section
// and key names matched without regard to case, values read as they stand up
// to 2047 characters, every write reaching the disk at once and creating the
// file, section or key where missing while leaving all other content alone.
#include <cstdint>
#include <string>

namespace qx {

class IniFile {
 public:
  // `path` is a path of this machine. Opening creates nothing.
  explicit IniFile(std::string path);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;
  // Decimal, or hexadecimal after "$" or (longer than two characters) "0x"/"0X";
  // anything else, an empty value or a missing key gives the default.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t default_value) const;
  // Any integer other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool default_value) const;

  // Raise QxError "Unable to write to <path>" when the write cannot reach the disk.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace qx
