#pragma once
// Ed25519 signatures of the self-update's executable (libsodium). The
// vendor signs the file with its secret key (scripts/sign_update.py); the
// utility checks it against the public key its build carries. The file's
// own version is checked against the one offered, so the signature also
// binds the offer to the file.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

inline constexpr std::size_t kPublicKeyHexLength = 64;
inline constexpr std::size_t kSignatureHexLength = 128;

// The public key this build carries (the CMake cache variable
// QX_UPDATE_PUBLIC_KEY, 64 hex digits), or empty: a build without a key
// accepts unsigned updates.
std::string BuildPublicKey();

bool IsPublicKeyHex(std::string_view text);
bool IsSignatureHex(std::string_view text);

// Nothing when `signature_hex` is a valid signature by `public_key_hex` of
// the whole file at `path`; otherwise why not.
std::optional<std::string> CheckFileSignature(const std::string& path,
                                              std::string_view signature_hex,
                                              std::string_view public_key_hex);

}  // namespace qx
