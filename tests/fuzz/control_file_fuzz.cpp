// Any bytes as the self-update control file: either an offer that is safe
// to act on (a dotted version, a bare file name, a positive size, a SHA-256
// in lower-case hex) or a reason, never both or neither; an offer written
// out again reads back the same, and past the size limit nothing is offered.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/self_update.h"

namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "control_file_fuzz: %s\n", what);
  std::abort();
}

void CheckOffer(const qx::SelfUpdateOffer& o) {
  if (!qx::CompareVersions(o.version, o.version) || *qx::CompareVersions(o.version, o.version) != 0) {
    Violation("the version is not a dotted number");
  }
  if (o.file.empty() || o.file.size() > 255 || o.file == "." || o.file == "..") Violation("bad file name");
  for (const char c : o.file) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') Violation("the file name is a path");
  }
  if (o.size <= 0) Violation("the size is not positive");
  if (o.sha256.size() != 64) Violation("the SHA-256 is not 64 digits");
  for (const char c : o.sha256) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) Violation("the SHA-256 is not lower-case hex");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const qx::ControlFileReading reading = qx::ParseControlFile(input);
  if (reading.offer.has_value() == !reading.error.empty()) Violation("an offer and a reason, or neither");

  if (reading.offer) {
    const qx::SelfUpdateOffer& o = *reading.offer;
    CheckOffer(o);
    const std::string plain = "[WebUpdate]\r\nversion=" + o.version + "\r\nfile=" + o.file +
                              "\r\nsize=" + std::to_string(o.size) + "\r\nsha256=" + o.sha256 + "\r\n";
    const qx::ControlFileReading again = qx::ParseControlFile(plain);
    if (!again.offer || again.offer->version != o.version || again.offer->file != o.file ||
        again.offer->size != o.size || again.offer->sha256 != o.sha256) {
      Violation("the offer does not survive a plain control file");
    }
  }

  if (input.size() <= qx::kControlFileSizeLimit) {
    std::string padded(input);
    padded.append(qx::kControlFileSizeLimit + 1 - padded.size(), '\n');
    const qx::ControlFileReading refused = qx::ParseControlFile(padded);
    if (refused.offer || refused.error.find("more than") == std::string::npos) {
      Violation("a control file past the size limit was used");
    }
  }
  return 0;
}
