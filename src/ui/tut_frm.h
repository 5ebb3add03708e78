#pragma once
// The tutorial window: three videos drawn into its `playback` panel, one
// button for each in the footer, and Close, which only hides the window
// (the player keeps its file open until the next video replaces it).
#include <QDialog>
#include <string>

#include "core/app_state.h"
#include "ui/qt_dialogs.h"

class QPushButton;
class QWidget;

namespace qx::ui {

class MediaPlayer;
class VideoPanel;

class Ttut_frm : public QDialog {
  Q_OBJECT

 public:
  Ttut_frm(const SharedState& state, QWidget* parent = nullptr);

  MediaPlayer& mp() { return *mp_; }
  VideoPanel* playback() const { return playback_; }
  DialogPort& dialogs() { return dialogs_; }

 public slots:
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void exit_butClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Opens app_dir + `file_name` (closing what is open) and starts it.
  void PlayVideo(const std::string& file_name);
  QPushButton* FooterButton(const char* name, const char* text, int x, int width);

  const SharedState& state_;
  QtDialogs dialogs_;
  VideoPanel* playback_ = nullptr;
  QWidget* footer_ = nullptr;
  MediaPlayer* mp_ = nullptr;
};

}  // namespace qx::ui
