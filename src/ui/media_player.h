#pragma once
// `mp`: the tutorial window's player. Opening is synchronous, as the window
// expects of a media device: Open returns once the file is ready to play,
// or raises QxError with the device's message when it cannot be opened.
// The frames are drawn into the display panel; the player shows no controls.
#include <QObject>
#include <QString>
#include <chrono>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace qx::ui {

class VideoPanel;

class MediaPlayer : public QObject {
  Q_OBJECT

 public:
  explicit MediaPlayer(QObject* parent = nullptr);
  ~MediaPlayer() override;

  void SetFileName(const QString& path) { file_name_ = path; }
  const QString& FileName() const { return file_name_; }
  void SetDisplay(VideoPanel* panel) { display_ = panel; }
  VideoPanel* Display() const { return display_; }

  // Closes a file already open first, so what plays stops.
  void Open();
  void Play();
  void Close();
  bool IsOpen() const { return open_; }
  bool IsPlaying() const;
  QString OpenFile() const;

  // How long Open waits for the device before it gives up.
  std::chrono::milliseconds open_timeout{20000};

 private:
  void MakeDevice();
  void DropDevice();

  QString file_name_;
  VideoPanel* display_ = nullptr;
  QMediaPlayer* player_ = nullptr;
  QVideoSink* sink_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  bool open_ = false;
};

}  // namespace qx::ui
