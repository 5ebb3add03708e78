// The guard's module-level routines over this process's one platform guard.
#include "app/checkprevious.h"

#include <utility>

#include "platform/executable_path.h"
#include "platform/instance_guard.h"

namespace qx {
namespace {

platform::InstanceGuard& Guard() {
  // Named after the executable's own path, as the system reports it.
  static platform::InstanceGuard guard(platform::OwnExecutablePath());
  return guard;
}

}  // namespace

std::uint32_t ApplicationWindowHandle() { return Guard().ApplicationWindowHandle(); }

bool ActivatePreviousInstance(std::uint32_t own_window, int max_instances) {
  return Guard().ActivatePreviousInstance(own_window, max_instances);
}

void ReleaseInstance() { Guard().ReleaseInstance(); }

void SetActivationHandler(std::function<void()> handler) {
  Guard().SetActivationHandler(std::move(handler));
}

int ActivationDescriptor() { return Guard().ActivationDescriptor(); }

void ServeActivationRequest() { Guard().ServeActivationRequest(); }

platform::InstanceGuard& ProcessInstanceGuard() { return Guard(); }

void ConfirmHandOver() { Guard().ConfirmHandOver(); }

}  // namespace qx
