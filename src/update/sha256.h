#pragma once
// SHA-256, to check a downloaded update before it is used: libsodium's.
#include <sodium/crypto_hash_sha256.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, std::size_t size);
  // The digest; the object must not be updated afterwards.
  std::array<std::uint8_t, 32> Finish();

 private:
  crypto_hash_sha256_state state_;
};

// Lower-case hexadecimal of a digest.
std::string ToHex(const std::array<std::uint8_t, 32>& digest);
std::string Sha256Hex(std::string_view data);
// The digest of a file of this machine; nullopt when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);

}  // namespace qx
