#pragma once
// `mp`: the tutorial window's player. Opening is synchronous, as the window
// expects of a media device: Open returns once the file is ready to play,
// or raises QxError with the device's message when it cannot be opened.
// The frames are drawn into the display panel; the player shows no controls.
// The device comes from the player module beside the executable, opened at
// the first Open (player_module.h).
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace qx::ui {

class PlayerDevice;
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
  // Where the player module is looked for: the executable's folder unless
  // set otherwise.
  void SetModuleFolder(const QString& folder) { module_folder_ = folder; }
  const QString& ModuleFolder() const { return module_folder_; }

  // Closes a file already open first, so what plays stops.
  void Open();
  void Play();
  void Close();
  bool IsOpen() const { return open_; }
  bool IsPlaying() const;
  QString OpenFile() const { return open_ ? open_file_ : QString(); }

  // How long Open waits for the device before it gives up.
  std::chrono::milliseconds open_timeout{20000};

 private:
  QString file_name_;
  QString module_folder_;
  QString open_file_;
  VideoPanel* display_ = nullptr;
  std::unique_ptr<PlayerDevice> device_;
  bool open_ = false;
};

}  // namespace qx::ui
