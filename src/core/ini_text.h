#pragma once
// The text of an INI file held in memory, read and edited by the rules of
// the Windows profile functions: section and key names matched without
// regard to case, the first section and the first key of a name winning,
// values read as they stand up to 2047 UTF-16 units, and a write changing
// only the line it concerns (or adding its own lines). IniFile puts this on
// a file; the manifest and the control file read their bytes through it.
//
// Lookups scan the text instead of keeping an index of its lines, so a
// document takes little more memory than its text.
#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// A file that starts with a UTF-16 byte-order mark (Notepad's "Unicode") is
// kept in UTF-16, as Windows keeps it, so a write never mixes 8-bit lines
// into it. Any other file is kept as its own bytes (UTF-8 in practice).
enum class IniEncoding { kBytes, kUtf16Le, kUtf16Be };

class IniText {
 public:
  IniText() = default;  // an empty or missing file

  // The bytes of a file. With `more_follows` the bytes are only the start
  // of a longer file: a last line without its line end may be cut short and
  // is left out.
  static IniText FromBytes(std::string bytes, bool more_follows = false);

  // Blanks around the asked names are ignored; an empty section or key name
  // gives the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  // Decimal, or hexadecimal after "$" or (longer than two characters)
  // "0x"/"0X"; anything else, an empty value or a missing key gives the
  // default.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t default_value) const;
  // Any integer other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  // Whether key=value can be written into the section as one line that
  // reads back the same: names not empty, no line break or NUL anywhere, no
  // '=' in the key nor '[' at its start.
  static bool CanWrite(std::string_view section, std::string_view key, std::string_view value);

  // The text after writing key=value into the section (CanWrite must hold):
  // the key's line replaced, or the key added after the section's last
  // line, or the section added at the end, every other byte kept.
  std::string Edited(std::string_view section, std::string_view key, std::string_view value) const;

  // Text (as text() or Edited give it) as the file's bytes, in its encoding.
  std::string Encoded(std::string_view text) const;

  // The text as UTF-8 (or the file's own bytes), without a UTF-16
  // byte-order mark; a UTF-8 one stays.
  const std::string& text() const { return text_; }
  IniEncoding encoding() const { return encoding_; }

 private:
  std::string text_;
  IniEncoding encoding_ = IniEncoding::kBytes;
};

}  // namespace qx
