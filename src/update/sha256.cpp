/*
 * Wraps libsodium's incremental SHA-256 in a class and builds lower-case hex digests of memory and
 * of files. Sha256OfFile streams the file in 64 KiB blocks, so an update of any size is hashed
 * without being loaded whole.
 */
#include "update/sha256.h"

#include <cstdio>

#include "platform/path_text.h"

namespace qx {

Sha256::Sha256() { crypto_hash_sha256_init(&state_); }

void Sha256::Update(const void* data, std::size_t size) {
  crypto_hash_sha256_update(&state_, static_cast<const unsigned char*>(data), size);
}

std::array<std::uint8_t, 32> Sha256::Finish() {
  std::array<std::uint8_t, 32> out{};
  crypto_hash_sha256_final(&state_, out.data());
  return out;
}

std::string ToHex(const std::array<std::uint8_t, 32>& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (std::uint8_t b : digest) {
    // The high nibble comes first: the byte 0xA5 becomes "a5", so 32 bytes give 64 characters.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
  return out;
}

std::string Sha256Hex(std::string_view data) {
  Sha256 sha;
  sha.Update(data.data(), data.size());
  return ToHex(sha.Finish());
}

std::optional<std::string> Sha256OfFile(const std::string& path) {
  FilePtr file = OpenFile(path, "rb");
  if (!file) return std::nullopt;
  Sha256 sha;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) sha.Update(buffer, n);
  // fread returns 0 both at end of file and on a read error, and only ferror tells them apart; a
  // digest of a partly read file must not be reported as the file's.
  if (std::ferror(file.get()) != 0) return std::nullopt;
  return ToHex(sha.Finish());
}

}  // namespace qx
