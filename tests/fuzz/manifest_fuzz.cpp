// Any bytes as the version manifest: it is read or refused as too large,
// never anything else; what it gives survives being written out plainly and
// read again; letter case and sections around [updates] change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/qx_error.h"
#include "update/version_manifest.h"

namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "manifest_fuzz: %s\n", what);
  std::abort();
}

bool operator==(const qx::VersionManifest& a, const qx::VersionManifest& b) {
  return a.party_stop == b.party_stop && a.current == b.current;
}

qx::VersionManifest Parse(std::string_view bytes) {
  try {
    return qx::ParseVersionManifest(bytes);
  } catch (const qx::QxError&) {
    Violation("a manifest within the size limit was refused");
  }
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() > qx::kManifestSizeLimit) return 0;
  const qx::VersionManifest m = Parse(input);

  // Written out plainly, the values read back as they are.
  const std::string plain = "[updates]\r\ncurrent=" + std::to_string(m.current) +
                            "\r\nparty_stop=" + std::to_string(m.party_stop) + "\r\n";
  if (!(Parse(plain) == m)) Violation("the values do not survive a plain manifest");

  // Past the size limit the same text is refused, whatever it holds.
  std::string padded(input);
  padded.append(qx::kManifestSizeLimit + 1 - padded.size(), '\n');
  try {
    qx::ParseVersionManifest(padded);
    Violation("a manifest past the size limit was read");
  } catch (const qx::QxError& e) {
    if (std::string_view(e.what()).find("version.ini") == std::string_view::npos) {
      Violation("the refusal does not name the file");
    }
  }

  // The rest holds for text that is not UTF-16 and has no byte-order mark.
  const bool marked = input.substr(0, 2) == "\xFF\xFE" || input.substr(0, 2) == "\xFE\xFF" ||
                      input.substr(0, 3) == "\xEF\xBB\xBF";
  if (marked) return 0;
  // Names and hexadecimal digits are read without regard to case.
  if (!(Parse(AsciiUpper(input)) == m)) Violation("letter case changed a value");
  // Another section before or after [updates] changes nothing.
  const std::string other = "[zz]\r\ncurrent=1\r\nparty_stop=2\r\n";
  const std::string wrapped = other + std::string(input) + "\r\n" + other;
  if (wrapped.size() <= qx::kManifestSizeLimit && !(Parse(wrapped) == m)) {
    Violation("another section changed a value");
  }
  return 0;
}
