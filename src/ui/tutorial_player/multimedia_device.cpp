// The tutorial player's device on Qt Multimedia, built as the module that
// the tutorial window opens when its first video plays.
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtGlobal>
#include <utility>

#include "ui/player_device.h"

namespace qx::ui {
namespace {

// Implements PlayerDevice on one QMediaPlayer with an audio output and a video sink; each valid
// decoded frame reaches the FrameSink as an image.
class MultimediaDevice final : public PlayerDevice {
 public:
  explicit MultimediaDevice(FrameSink frames) : frames_(std::move(frames)) {
    player_.setAudioOutput(&audio_);
    player_.setVideoSink(&sink_);
    // The connection's context is sink_, so it ends with the device's own members; invalid frames
    // are dropped rather than sent on as empty images.
    QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_,
                     [this](const QVideoFrame& frame) {
                       if (frame.isValid()) frames_(frame.toImage());
                     });
  }

  QString Open(const QString& path, std::chrono::milliseconds timeout) override;

  void Play() override { player_.play(); }

  void Close() override {
    player_.stop();
    // Clearing the source as well as stopping lets the next Open start from no media, so later
    // status changes belong to the new file.
    player_.setSource(QUrl());
  }

  bool IsPlaying() const override {
    return player_.playbackState() == QMediaPlayer::PlayingState;
  }

 private:
  // BufferingMedia counts as loaded only through a status signal; settled() below does not accept
  // it by itself.
  static bool Loaded(QMediaPlayer::MediaStatus s) {
    return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia ||
           s == QMediaPlayer::BufferingMedia;
  }

  FrameSink frames_;
  QAudioOutput audio_;
  QVideoSink sink_;
  // Declared last, so player_ is destroyed before audio_ and sink_, which it points at.
  QMediaPlayer player_;
};

// Returns an empty string when the file loaded, otherwise the first error text; blocks in a nested
// event loop until the media loads, fails or the timeout passes.
QString MultimediaDevice::Open(const QString& path, std::chrono::milliseconds timeout) {
  Close();
  QString error;
  bool ready = false;
  QEventLoop wait;
  // Both connections are dropped after the wait, so later player signals cannot reach the locals
  // captured by reference.
  const auto status = QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &wait,
                                       [&](QMediaPlayer::MediaStatus s) {
                                         if (Loaded(s)) {
                                           ready = true;
                                           wait.quit();
                                         } else if (s == QMediaPlayer::InvalidMedia) {
                                           wait.quit();
                                         }
                                       });
  const auto failed = QObject::connect(&player_, &QMediaPlayer::errorOccurred, &wait,
                                       [&](QMediaPlayer::Error, const QString& text) {
                                         if (error.isEmpty()) error = text;
                                         wait.quit();
                                       });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);

  player_.setSource(QUrl::fromLocalFile(path));
  const auto settled = [&] {
    const auto s = player_.mediaStatus();
    return ready || !error.isEmpty() || s == QMediaPlayer::InvalidMedia ||
           s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia;
  };
  // setSource may settle the status at once; entering the loop then would wait for a signal
  // already sent, until the timeout.
  if (!settled()) {
    limit.start(timeout);
    // The windows keep painting; input waits until the device answered.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  QObject::disconnect(status);
  QObject::disconnect(failed);

  const auto s = player_.mediaStatus();
  // Checked in order: the player's own error, an invalid file, then no load at all; a timeout
  // while still loading gives the no-answer text.
  if (error.isEmpty() && player_.error() != QMediaPlayer::NoError) error = player_.errorString();
  if (error.isEmpty() && s == QMediaPlayer::InvalidMedia) {
    error = QStringLiteral("The file is not a playable video.");
  }
  if (error.isEmpty() && !(ready || s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia)) {
    error = QStringLiteral("The media device did not answer.");
  }
  return error;
}

}  // namespace
}  // namespace qx::ui

extern "C" Q_DECL_EXPORT int qx_player_device_version() { return qx::ui::kPlayerDeviceVersion; }

// The caller gets the new device and with it the duty to delete it.
extern "C" Q_DECL_EXPORT qx::ui::PlayerDevice* qx_create_player_device(
    qx::ui::PlayerDevice::FrameSink frames) {
  return new qx::ui::MultimediaDevice(std::move(frames));
}
