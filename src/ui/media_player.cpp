#include "ui/media_player.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/qx_error.h"
#include "ui/video_panel.h"

namespace qx::ui {

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::MakeDevice() {
  // The media framework starts with the first video, not with the utility.
  if (player_ != nullptr) return;
  player_ = new QMediaPlayer(this);
  sink_ = new QVideoSink(this);
  audio_ = new QAudioOutput(this);
  player_->setAudioOutput(audio_);
  player_->setVideoSink(sink_);
  connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    if (display_ != nullptr && open_ && frame.isValid()) display_->SetFrame(frame.toImage());
  });
}

void MediaPlayer::DropDevice() {
  delete player_;
  delete sink_;
  delete audio_;
  player_ = nullptr;
  sink_ = nullptr;
  audio_ = nullptr;
}

bool MediaPlayer::IsPlaying() const {
  return open_ && player_ != nullptr && player_->playbackState() == QMediaPlayer::PlayingState;
}

QString MediaPlayer::OpenFile() const {
  return open_ && player_ != nullptr ? player_->source().toLocalFile() : QString();
}

void MediaPlayer::Close() {
  if (player_ != nullptr) {
    player_->stop();
    player_->setSource(QUrl());
  }
  open_ = false;
  if (display_ != nullptr) display_->Clear();
}

void MediaPlayer::Open() {
  if (open_) Close();
  MakeDevice();

  QString error;
  bool ready = false;
  QEventLoop wait;
  const auto status = connect(player_, &QMediaPlayer::mediaStatusChanged, &wait,
                              [&](QMediaPlayer::MediaStatus s) {
                                if (s == QMediaPlayer::LoadedMedia ||
                                    s == QMediaPlayer::BufferedMedia ||
                                    s == QMediaPlayer::BufferingMedia) {
                                  ready = true;
                                  wait.quit();
                                } else if (s == QMediaPlayer::InvalidMedia) {
                                  wait.quit();
                                }
                              });
  const auto failed = connect(player_, &QMediaPlayer::errorOccurred, &wait,
                              [&](QMediaPlayer::Error, const QString& text) {
                                if (error.isEmpty()) error = text;
                                wait.quit();
                              });
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);

  player_->setSource(QUrl::fromLocalFile(file_name_));
  const auto settled = [&] {
    const auto s = player_->mediaStatus();
    return ready || !error.isEmpty() || s == QMediaPlayer::InvalidMedia ||
           s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia;
  };
  if (!settled()) {
    limit.start(open_timeout);
    // The window keeps painting; input waits until the device answered.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  disconnect(status);
  disconnect(failed);

  const auto s = player_->mediaStatus();
  if (error.isEmpty() && player_->error() != QMediaPlayer::NoError) error = player_->errorString();
  if (!error.isEmpty() || s == QMediaPlayer::InvalidMedia ||
      !(ready || s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia)) {
    if (error.isEmpty()) {
      error = s == QMediaPlayer::InvalidMedia ? QStringLiteral("The file is not a playable video.")
                                              : QStringLiteral("The media device did not answer.");
    }
    // A device that failed to open is not trusted with the next file.
    DropDevice();
    throw QxError(error.toStdString() + "\r" + file_name_.toStdString());
  }
  open_ = true;
}

void MediaPlayer::Play() {
  if (!open_) throw QxError("No file is open.");
  player_->play();
}

}  // namespace qx::ui
