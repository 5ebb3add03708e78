/*
 * Checks a file's Ed25519 signature with libsodium. The key and signature are hex text, checked
 * first for length and digits and then decoded. The whole file is read into memory, up to a cap,
 * and checked with crypto_sign_verify_detached. Each failure returns a text for the operator, and
 * success returns nothing.
 */
#include "update/update_signature.h"

#include <sodium.h>

#include <cstdio>
#include <vector>

#include "platform/path_text.h"

#ifndef QX_UPDATE_PUBLIC_KEY
// Used when the build defines no key.
#define QX_UPDATE_PUBLIC_KEY ""
#endif

namespace qx {
namespace {

// No executable we install comes near it; a larger file is not read.
constexpr long long kSignedFileCap = 256LL * 1024 * 1024;

bool IsHex(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (const char c : text) {
    // Both upper- and lower-case hex digits are accepted.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

template <std::size_t N>
bool FromHex(std::string_view hex, unsigned char (&out)[N]) {
  std::size_t written = 0;
  // `written` must fill the array, so hex that decodes to fewer bytes fails.
  return sodium_hex2bin(out, N, hex.data(), hex.size(), nullptr, &written, nullptr) == 0 &&
         written == N;
}

}  // namespace

std::string BuildPublicKey() { return QX_UPDATE_PUBLIC_KEY; }

bool IsPublicKeyHex(std::string_view text) { return IsHex(text, kPublicKeyHexLength); }
bool IsSignatureHex(std::string_view text) { return IsHex(text, kSignatureHexLength); }

std::optional<std::string> CheckFileSignature(const std::string& path,
                                              std::string_view signature_hex,
                                              std::string_view public_key_hex) {
  // sodium_init returns 0 or 1 on success and a negative value only on failure.
  if (sodium_init() < 0) return std::string("the signature library cannot start");
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  unsigned char signature[crypto_sign_BYTES];
  // The key must be exactly 64 hex digits before it is decoded into the 32-byte array.
  if (!IsPublicKeyHex(public_key_hex) || !FromHex(public_key_hex, key)) {
    return std::string("the public key of this build is not valid");
  }
  if (!IsSignatureHex(signature_hex) || !FromHex(signature_hex, signature)) {
    return std::string("the signature is not valid");
  }
  FilePtr file = OpenFile(path, "rb");
  if (!file) return "cannot read " + path;
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // The size is checked before each append, so `bytes` never holds more than the cap.
    if (static_cast<long long>(bytes.size() + n) > kSignedFileCap) {
      return "the file is larger than the " + std::to_string(kSignedFileCap) +
             " bytes a signed file may have";
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  // fread returns 0 at both end of file and error; ferror tells the two apart.
  if (std::ferror(file.get()) != 0) return "cannot read " + path;
  // The signature covers every byte of the file, so any changed byte fails the check.
  if (crypto_sign_verify_detached(signature, bytes.data(), bytes.size(), key) != 0) {
    return std::string("the signature does not match the file and the key of this build");
  }
  return std::nullopt;
}

}  // namespace qx
