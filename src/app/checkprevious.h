#pragma once
// The single-instance guard: at most `max_instances` running updaters per
// executable path and log-on. A refused start asks the running instance to
// restore and raise its window, and ends without creating any window.
#include <cstdint>
#include <functional>

namespace qx {
namespace platform {
class InstanceGuard;
}

// The handle the guard stores for this process: on Windows the application's
// own hidden top-level window, elsewhere the token that names this
// instance's activation socket.
std::uint32_t ApplicationWindowHandle();

// True when start-up must stop. Raises QxError carrying the system's error
// text when the shared record cannot be created.
bool ActivatePreviousInstance(std::uint32_t own_window, int max_instances);

// Uncounts this process (when it was counted) and lets go of the record.
// Runs once at exit, also after a start that stopped at the guard.
void ReleaseInstance();

// Called, on the thread that runs the message loop, when another start asks
// this instance to restore and raise its window.
void SetActivationHandler(std::function<void()> handler);

// The descriptor the message loop watches for activation requests (-1 when
// requests arrive as window messages, as on Windows), and the routine that
// serves one pending request on it.
int ActivationDescriptor();
void ServeActivationRequest();

// This process's guard, through which the self-update hands the instance
// over to the new version it starts.
platform::InstanceGuard& ProcessInstanceGuard();

// The new version started by a self-update reports that its window shows.
void ConfirmHandOver();

}  // namespace qx
