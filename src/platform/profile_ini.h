#pragma once
// The settings file through the Windows profile functions themselves
// (GetPrivateProfileStringW, WritePrivateProfileStringW): the same methods
// and results as qx::IniFile, which is the portable reading of the same
// rules. Windows only; the Windows suites hold the two side by side.
#include <cstdint>
#include <string>

namespace qx::platform {

class ProfileIni {
 public:
  // `path` is a full Windows path, UTF-8. Opening creates nothing.
  explicit ProfileIni(std::string path);

  // The value as the system returns it, at most 2047 characters.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;
  // Decimal, or hexadecimal after "$" or (longer than two characters)
  // "0x"/"0X"; anything else, an empty value or a missing key gives the default.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t default_value) const;
  // Any integer other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool default_value) const;

  // Raise QxError "Unable to write to <path>" when the system refuses the write.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace qx::platform
