#include "ui/player_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <map>
#include <string>
#include <utility>

#include "core/qx_error.h"

#ifndef QX_PLAYER_MODULE
#define QX_PLAYER_MODULE "qx_tutorial_player.so"
#endif

namespace qx::ui {
namespace {

[[noreturn]] void Refuse(const QString& path, const QString& reason) {
  throw QxError(
      "The video player of the tutorial could not be loaded, so the video cannot play.\r"
      "Reinstall QX Update to restore it.\r" +
      QDir::toNativeSeparators(path).toStdString() + ": " + reason.toStdString());
}

PlayerCreateEntry OpenModule(const QString& path) {
  // Opened modules by path; never unloaded, the media framework they bring
  // keeps threads and callbacks of its own.
  static std::map<QString, PlayerCreateEntry> opened;
  if (const auto found = opened.find(path); found != opened.end()) return found->second;

  // The loader's own message for a missing file names the other spellings
  // it tried; the operator needs to read only that the file is not there.
  if (!QFileInfo(path).isFile()) Refuse(path, QStringLiteral("the file is missing"));
  QLibrary module(path);
  module.setLoadHints(QLibrary::PreventUnloadHint);
  if (!module.load()) Refuse(path, module.errorString());
  const auto version = reinterpret_cast<PlayerVersionEntry>(module.resolve(kPlayerVersionEntry));
  const auto create = reinterpret_cast<PlayerCreateEntry>(module.resolve(kPlayerCreateEntry));
  if (version == nullptr || create == nullptr) {
    Refuse(path, QStringLiteral("it is not the tutorial player"));
  }
  if (const int found = version(); found != kPlayerDeviceVersion) {
    Refuse(path, QStringLiteral("it belongs to another version of QX Update (player version %1, "
                                "expected %2)")
                     .arg(found)
                     .arg(kPlayerDeviceVersion));
  }
  opened.emplace(path, create);
  return create;
}

}  // namespace

QString PlayerModulePath(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral(QX_PLAYER_MODULE));
}

std::unique_ptr<PlayerDevice> MakePlayerDevice(const QString& folder,
                                               PlayerDevice::FrameSink frames) {
  const QString path = PlayerModulePath(folder);
  std::unique_ptr<PlayerDevice> device(OpenModule(path)(std::move(frames)));
  if (!device) Refuse(path, QStringLiteral("it made no device"));
  return device;
}

}  // namespace qx::ui
