/*
 * Holds the platform-independent part of the single-instance guard: the 8-byte record format, the
 * record's name, and the hand-over steps that let one chosen start in beside a running instance.
 * The hand-over methods all work through the "<exe>.handover" file. Every step after the offer
 * first compares its own token with the file's, so it never acts on somebody else's offer.
 */
#include "platform/instance_guard.h"

#include <utility>

#include "platform/qx_error.h"

namespace qx::platform {

std::array<unsigned char, kInstanceRecordSize> EncodeInstanceRecord(const InstanceRecord& record) {
  const std::uint32_t count = static_cast<std::uint32_t>(record.instance_count);
  std::array<unsigned char, kInstanceRecordSize> bytes{};
  for (int i = 0; i < 4; ++i) {
    // Little-endian: handle 0x11223344 becomes bytes 44 33 22 11, and the count fills bytes 4 to 7
    // the same way.
    bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(record.window_handle >> (8 * i));
    bytes[static_cast<std::size_t>(4 + i)] = static_cast<unsigned char>(count >> (8 * i));
  }
  return bytes;
}

InstanceRecord DecodeInstanceRecord(const std::array<unsigned char, kInstanceRecordSize>& bytes) {
  std::uint32_t handle = 0;
  std::uint32_t count = 0;
  // Walks from the highest byte down, shifting each earlier one up by 8 bits, which undoes
  // EncodeInstanceRecord; a count of -1 is stored as FF FF FF FF and comes back as -1.
  for (int i = 3; i >= 0; --i) {
    handle = (handle << 8) | bytes[static_cast<std::size_t>(i)];
    count = (count << 8) | bytes[static_cast<std::size_t>(4 + i)];
  }
  // Two's complement, as the record is written on every platform.
  return InstanceRecord{handle, static_cast<std::int32_t>(count)};
}

std::string MappingNameOf(std::string_view exe_path) {
  std::string name;
  name.reserve(exe_path.size());
  for (const char c : exe_path) {
    // Example: "c:\vintaro\vintaro.exe" gives "c:vintarovintaro.exe".
    if (c != '\\') name.push_back(c);
  }
  return name;
}

InstanceGuard::InstanceGuard(std::string exe_path) : exe_path_(std::move(exe_path)) {}

InstanceGuard::~InstanceGuard() { ReleaseInstance(); }

void InstanceGuard::SetActivationHandler(std::function<void()> handler) {
  activation_handler_ = std::move(handler);
}

std::string InstanceGuard::OfferHandOver() {
  const std::string token = NewHandOverToken();
  if (!WriteHandOver(exe_path_, HandOver{HandOverState::kOffered, token})) {
    throw QxError("Cannot write " + HandOverPath(exe_path_));
  }
  offered_token_ = token;
  return token;
}

HandOverState InstanceGuard::HandOverStateOf(const std::string& token) const {
  const HandOver current = ReadHandOver(exe_path_);
  // A file that now carries another token reads as kNone, not as the other offer's state.
  return current.token == token ? current.state : HandOverState::kNone;
}

void InstanceGuard::WithdrawHandOver() noexcept {
  if (offered_token_.empty()) return;
  // Only our own offer: a newer one is not ours to remove.
  if (ReadHandOver(exe_path_).token == offered_token_) RemoveHandOver(exe_path_);
  offered_token_.clear();
}

void InstanceGuard::ConfirmHandOver() {
  if (admitted_token_.empty()) return;
  if (ReadHandOver(exe_path_).token != admitted_token_) return;  // withdrawn meanwhile
  WriteHandOver(exe_path_, HandOver{HandOverState::kUp, admitted_token_});
}

bool InstanceGuard::AdmitByHandOver() {
  if (!hand_over_token_) return false;
  const HandOver offered = ReadHandOver(exe_path_);
  if (offered.state != HandOverState::kOffered || offered.token != *hand_over_token_) return false;
  // Used once: a second start with the same token is refused.
  if (!WriteHandOver(exe_path_, HandOver{HandOverState::kAdmitted, offered.token})) return false;
  admitted_token_ = offered.token;
  return true;
}

}  // namespace qx::platform
