#pragma once
// The single-instance guard's platform side: the record shared between the
// running instances of one executable path, and the channel through which a
// refused start asks the running instance to restore and raise its window.
//
// Windows: a named, page-file-backed file mapping of 8 bytes; the stored
// handle is a hidden top-level window of the application, and activating it
// calls the activation handler. Starts are serialised by a named mutex.
//
// POSIX: a record file in the per-user runtime folder ($XDG_RUNTIME_DIR, else
// a private /tmp/qx_update-<uid>). Each running instance holds a shared lock
// on it; a start that gets an exclusive lock knows nobody holds the record,
// so a record left by a crashed instance never blocks anyone, and the last
// instance to leave removes the file. The stored handle is a random token
// naming the instance's activation socket beside the record. Starts are
// serialised by an exclusive lock on a lock file beside the record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/instance_hand_over.h"

namespace qx::platform {

// The shared record: 8 bytes, little-endian, no header.
struct InstanceRecord {
  std::uint32_t window_handle = 0;  // of the instance that registered last
  std::int32_t instance_count = 0;  // instances counted as running
};
inline constexpr std::size_t kInstanceRecordSize = 8;

std::array<unsigned char, kInstanceRecordSize> EncodeInstanceRecord(const InstanceRecord& record);
InstanceRecord DecodeInstanceRecord(const std::array<unsigned char, kInstanceRecordSize>& bytes);

// The record's name: the executable's full path with every backslash removed.
std::string MappingNameOf(std::string_view exe_path);

// One process's guard. Not copyable; one per process in the program, several
// in a test process (each behaves like a separate process).
class InstanceGuard {
 public:
  explicit InstanceGuard(std::string exe_path);
  ~InstanceGuard();  // releases as ReleaseInstance does, when it has not run
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // The handle this process stores in the record (created on first use):
  // Windows, the hidden application window; POSIX, a random nonzero token.
  std::uint32_t ApplicationWindowHandle();

  // True when start-up must stop. Raises QxError with the system's error
  // text when the record cannot be created or its content cannot be read.
  bool ActivatePreviousInstance(std::uint32_t own_window, int max_instances);

  // Uncounts this process when counted and lets go of the record; the last
  // holder's leaving removes it. Safe to call more than once.
  void ReleaseInstance() noexcept;

  // Activation requests from refused starts. POSIX: a descriptor to watch
  // for reading, served by ServeActivationRequest. Windows: -1; requests
  // arrive as window messages on the thread that created the window.
  void SetActivationHandler(std::function<void()> handler);
  int ActivationDescriptor() const;
  void ServeActivationRequest();

  // Handing the instance over to a new version (instance_hand_over.h).
  // The running instance offers it: the returned token, in the environment
  // of one program it starts, lets that program in beside it. Raises
  // QxError when the offer cannot be written.
  std::string OfferHandOver();
  // How far the hand-over of `token` has come.
  HandOverState HandOverStateOf(const std::string& token) const;
  // Ends the offer: a start that comes later is refused as any other.
  void WithdrawHandOver() noexcept;
  // The new program, once its window shows. Nothing unless this process
  // was admitted by a hand-over.
  void ConfirmHandOver();
  bool admitted_by_hand_over() const { return !admitted_token_.empty(); }

  const std::string& mapping_name() const { return mapping_name_; }
  bool instance_counted() const { return instance_counted_; }

 private:
  std::string exe_path_;
  std::string mapping_name_;    // built when the guard runs
  bool instance_counted_ = true;  // cleared when refused or stopped
  std::function<void()> activation_handler_;
  std::optional<std::string> hand_over_token_;  // from this process's environment
  std::string admitted_token_;                   // once a hand-over let it in
  std::string offered_token_;                    // this instance's own offer

  // Under the start lock, when the count alone would refuse this start:
  // true when the running instance offered this process the hand-over.
  bool AdmitByHandOver();
#ifdef _WIN32
  void* mapping_ = nullptr;  // HANDLE of the file mapping
  void* view_ = nullptr;     // the mapped 8 bytes
  void* window_ = nullptr;   // HWND of the hidden application window
  friend struct ActivationWindow;  // its window procedure calls the handler
#else
  // The record is read and written through its descriptor; holding the
  // descriptor (with its shared lock) is what keeps the record alive.
  int record_fd_ = -1;
  std::string folder_;       // the private runtime folder
  std::string key_;          // "qxguard-<hash of mapping_name>"
  std::string record_path_;  // <folder>/<key>-<readable tail>.rec
  std::string lock_path_;    // beside it, .lock: serialises starts
  std::uint32_t token_ = 0;  // ApplicationWindowHandle, once made
  int socket_fd_ = -1;       // bound activation socket while admitted
  std::string socket_path_;  // <folder>/<key>.<token as 8 hex digits>.sock

  void BindActivationSocket(std::uint32_t token);
  void CloseActivationSocket() noexcept;
  void RemoveStaleSockets() const;
  std::string SocketPath(std::uint32_t token) const;
#endif
};

// Where the record of `mapping_name` lives: on POSIX the record file's path
// under the current runtime folder, on Windows the mapping's name.
std::string InstanceRecordLocation(std::string_view mapping_name);

// The record of `mapping_name` as it stands, or nothing when there is none.
// For diagnostics and tests: it takes no lock.
std::optional<InstanceRecord> ReadInstanceRecord(std::string_view mapping_name);

}  // namespace qx::platform
