#pragma once
// An INI file with the semantics of the Windows profile functions: section
// and key names matched without regard to case, values read as they stand up
// to 2047 characters, every write reaching the disk at once and creating the
// file, section or key where missing while leaving all other content alone.
//
// The file is read once and kept while its size, times and identity stay
// the same (as the profile functions keep the last file they read), so a
// run of reads costs one read of the file, and a change made by anyone else
// is seen by the next read. A file changed in the last two seconds is read
// afresh each time: a second change within the same tick of the file
// system's clock would not show in its times.
//
// Only the first `size_limit` bytes of a file are read. A larger file is not
// one this program wrote: its keys are read from that first part (where the
// program keeps its own), and a write that would change it raises the usual
// error and leaves every byte of it as it was, since it cannot be rewritten
// without reading all of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qx {

inline constexpr std::size_t kIniFileSizeLimit = 1024 * 1024;

class IniText;

class IniFile {
 public:
  // `path` is a path of this machine. Opening creates nothing.
  explicit IniFile(std::string path, std::size_t size_limit = kIniFileSizeLimit);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;
  // Decimal, or hexadecimal after "$" or (longer than two characters) "0x"/"0X";
  // anything else, an empty value or a missing key gives the default.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t default_value) const;
  // Any integer other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool default_value) const;

  // Raise QxError "Unable to write to <path>" when the write cannot reach the disk.
  // A value that the file already holds in that very line is not written again.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"

  const std::string& path() const { return path_; }

 private:
  struct Snapshot;
  // The file as it is now: the kept copy while the file is unchanged.
  const Snapshot& Current() const;

  std::string path_;
  std::size_t size_limit_;
  mutable std::shared_ptr<const Snapshot> snapshot_;
};

}  // namespace qx
