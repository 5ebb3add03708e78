#pragma once
// The media device under the tutorial window's player. It lives in a module
// of its own (tutorial_player/), opened when the first video plays, so the
// media framework and the sound libraries it brings are not loaded with the
// utility, which spends nearly all its life in the tray. Both sides are
// built from this header; the version below changes whenever it does, and a
// module of another version is refused rather than called.
#include <QImage>
#include <QString>
#include <chrono>
#include <functional>

namespace qx::ui {

class PlayerDevice {
 public:
  // Receives each frame to draw while a file is open.
  using FrameSink = std::function<void(const QImage&)>;

  virtual ~PlayerDevice() = default;

  // Opens `path`, closing a file already open, and waits for the device at
  // most `timeout` (the windows keep painting meanwhile). Empty once the
  // file is ready to play; otherwise the device's message.
  virtual QString Open(const QString& path, std::chrono::milliseconds timeout) = 0;
  virtual void Play() = 0;
  // Stops and closes what is open.
  virtual void Close() = 0;
  virtual bool IsPlaying() const = 0;
};

inline constexpr int kPlayerDeviceVersion = 1;

// The module's entry points, with C names so that they can be looked up.
inline constexpr char kPlayerVersionEntry[] = "qx_player_device_version";
inline constexpr char kPlayerCreateEntry[] = "qx_create_player_device";
using PlayerVersionEntry = int (*)();
using PlayerCreateEntry = PlayerDevice* (*)(PlayerDevice::FrameSink frames);

}  // namespace qx::ui
