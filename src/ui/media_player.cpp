#include "ui/media_player.h"

#include <QCoreApplication>
#include <QImage>

#include "core/qx_error.h"
#include "ui/player_device.h"
#include "ui/player_module.h"
#include "ui/video_panel.h"

namespace qx::ui {

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent), module_folder_(QCoreApplication::applicationDirPath()) {}

MediaPlayer::~MediaPlayer() = default;

bool MediaPlayer::IsPlaying() const { return open_ && device_ && device_->IsPlaying(); }

void MediaPlayer::Close() {
  if (device_) device_->Close();
  open_ = false;
  open_file_.clear();
  if (display_ != nullptr) display_->Clear();
}

void MediaPlayer::Open() {
  if (open_) Close();
  if (!device_) {
    // The media framework starts with the first video, not with the utility.
    device_ = MakePlayerDevice(module_folder_, [this](const QImage& frame) {
      if (display_ != nullptr && open_) display_->SetFrame(frame);
    });
  }
  const QString error = device_->Open(file_name_, open_timeout);
  if (!error.isEmpty()) {
    // A device that failed to open is not trusted with the next file.
    device_.reset();
    throw QxError(error.toStdString() + "\r" + file_name_.toStdString());
  }
  open_file_ = file_name_;
  open_ = true;
}

void MediaPlayer::Play() {
  if (!open_) throw QxError("No file is open.");
  device_->Play();
}

}  // namespace qx::ui
