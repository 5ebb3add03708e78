#pragma once
// Opens the tutorial player's module (see player_device.h) and makes media
// devices from it. A module is opened once per process and stays loaded;
// one that could not be opened is tried again at the next video, so a file
// put back takes effect without a restart.
#include <QString>
#include <memory>

#include "ui/player_device.h"

namespace qx::ui {

// The module's file in `folder`.
QString PlayerModulePath(const QString& folder);

// A new device of the module in `folder`. Raises QxError, with a message
// for the operator and the loader's reason, when the module is missing,
// damaged or of another version.
std::unique_ptr<PlayerDevice> MakePlayerDevice(const QString& folder,
                                               PlayerDevice::FrameSink frames);

}  // namespace qx::ui
