/*
 * Keeps the hand-over file beside the executable as one text line, "<state> <token>", and makes
 * and takes the random token that names one hand-over. Writing replaces the whole content through
 * ReplaceFileContents. Reading accepts only a known state word and a well-formed token; anything
 * else gives kNone with no token, so a damaged file reads as no hand-over.
 */
#include "platform/instance_hand_over.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/path_text.h"
#include "platform/replace_file.h"

namespace qx::platform {
namespace {

constexpr std::size_t kTokenLength = 32;
// Far more than a state and a token: anything larger is not ours.
constexpr long kHandOverFileCap = 256;

const char* StateName(HandOverState state) {
  switch (state) {
    case HandOverState::kOffered:
      return "offered";
    case HandOverState::kAdmitted:
      return "admitted";
    case HandOverState::kUp:
      return "up";
    case HandOverState::kNone:
      break;
  }
  return "none";
}

// Accepts only 32 lowercase hex digits, the form NewHandOverToken makes; uppercase digits are
// refused.
bool IsToken(const std::string& text) {
  if (text.size() != kTokenLength) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string HandOverPath(const std::string& exe_path) { return exe_path + ".handover"; }

std::string NewHandOverToken() {
  std::random_device random;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string token;
  for (std::size_t i = 0; i < kTokenLength; ++i) token.push_back("0123456789abcdef"[digit(random)]);
  return token;
}

bool WriteHandOver(const std::string& exe_path, const HandOver& hand_over) {
  return ReplaceFileContents(HandOverPath(exe_path),
                             std::string(StateName(hand_over.state)) + " " + hand_over.token + "\n");
}

HandOver ReadHandOver(const std::string& exe_path) {
  const FilePtr f = OpenFile(HandOverPath(exe_path), "rb");
  if (!f) return {};
  // One byte more than the cap, so a file longer than 256 bytes reads as 257 bytes and is rejected
  // rather than cut.
  char buf[kHandOverFileCap + 1];
  const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
  if (n == 0 || n > static_cast<std::size_t>(kHandOverFileCap)) return {};
  std::string text(buf, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto space = text.find(' ');
  if (space == std::string::npos) return {};
  HandOver out;
  out.token = text.substr(space + 1);
  if (!IsToken(out.token)) return {};
  const std::string state = text.substr(0, space);
  for (const HandOverState s : {HandOverState::kOffered, HandOverState::kAdmitted, HandOverState::kUp}) {
    if (state == StateName(s)) out.state = s;
  }
  // An unknown state word, such as "done", drops the token, so the result is the plain default.
  if (out.state == HandOverState::kNone) out.token.clear();
  return out;
}

void RemoveHandOver(const std::string& exe_path) noexcept {
  std::error_code ec;
  std::filesystem::remove(PathFromUtf8(HandOverPath(exe_path)), ec);
}

std::optional<std::string> TakeHandOverToken() {
  const char* value = std::getenv(kHandOverVariable);
  if (value == nullptr) return std::nullopt;
  std::string token = value;
#ifdef _WIN32
  // Cleared before the check below, so even a malformed value does not reach programs started
  // later.
  _putenv_s(kHandOverVariable, "");
#else
  ::unsetenv(kHandOverVariable);
#endif
  if (!IsToken(token)) return std::nullopt;
  return token;
}

}  // namespace qx::platform
