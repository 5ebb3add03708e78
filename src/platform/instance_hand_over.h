#pragma once
// Handing the instance of one executable path over to a new version of the
// program while the old one still runs. The old instance offers the
// hand-over with a random token and starts the new program with that token
// in its environment; the guard admits that one start beside the old
// instance (any other start is still refused), and the new program reports
// through the same file once its window shows. The file lies beside the
// executable ("<exe>.handover"): the self-update writes there anyway, and
// it is the same on every platform.
//
// Its content is one line, "<state> <token>".
#include <optional>
#include <string>

namespace qx::platform {

// The environment variable that carries the token to the new program.
inline constexpr const char* kHandOverVariable = "QX_UPDATE_HANDOVER";

enum class HandOverState {
  kNone,      // no hand-over with that token
  kOffered,   // the old instance waits for the new program's start
  kAdmitted,  // the guard let the new program in
  kUp,        // the new program's window shows
};

struct HandOver {
  HandOverState state = HandOverState::kNone;
  std::string token;
};

std::string HandOverPath(const std::string& exe_path);
// A fresh random token: 32 hex digits.
std::string NewHandOverToken();
// False when the file cannot be written.
bool WriteHandOver(const std::string& exe_path, const HandOver& hand_over);
// What the file says; kNone when it is missing or not understood.
HandOver ReadHandOver(const std::string& exe_path);
void RemoveHandOver(const std::string& exe_path) noexcept;

// The token this process was started with, taken out of its environment
// so that programs it starts in turn do not carry it.
std::optional<std::string> TakeHandOverToken();

}  // namespace qx::platform
