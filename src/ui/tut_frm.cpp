/*
 * Builds the tutorial dialog: a video panel over all but a footer strip, four footer buttons wired
 * to the slots, and a media player that draws into the panel. The three video buttons all go
 * through PlayVideo, which runs the set-file, open and play steps inside RunHandler with the
 * dialog's own QtDialogs, anchored at the dialog's frame corner. Every show recentres the dialog
 * on the primary screen, and Close only accepts.
 */
#include "ui/tut_frm.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "ui/handler_guard.h"
#include "ui/media_player.h"
#include "ui/video_panel.h"

namespace qx::ui {
namespace {

constexpr int kClientWidth = 714;
constexpr int kClientHeight = 811;
// The panel gets the client height less the footer, 811 - 57 = 754 pixels, and the footer starts
// at y 754.
constexpr int kFooterHeight = 57;

}  // namespace

Ttut_frm::Ttut_frm(const SharedState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      dialogs_(this, [this] { return frameGeometry().topLeft(); }) {
  setObjectName("tut_frm");
  setWindowTitle("Tutorial");
  setFixedSize(kClientWidth, kClientHeight);
  QFont font(QStringLiteral("Tahoma"));
  font.setStyleHint(QFont::SansSerif);
  setFont(font);

  playback_ = new VideoPanel(this);
  playback_->setObjectName("playback");
  playback_->setGeometry(0, 0, kClientWidth, kClientHeight - kFooterHeight);

  footer_ = new QWidget(this);
  footer_->setObjectName("footer");
  footer_->setGeometry(0, kClientHeight - kFooterHeight, kClientWidth, kFooterHeight);

  // The buttons leave gaps: 44 + 165 = 209 up to 215, 215 + 165 = 380 up to 386, 386 + 165 = 551
  // up to 614, and Close ends at 614 + 76 = 690 of the 714 width.
  connect(FooterButton("Button1", "Loading the Updater", 44, 165), &QPushButton::clicked, this,
          &Ttut_frm::Button1Click);
  connect(FooterButton("Button2", "Checking for updates", 215, 165), &QPushButton::clicked, this,
          &Ttut_frm::Button2Click);
  connect(FooterButton("Button3", "Applying Updates", 386, 165), &QPushButton::clicked, this,
          &Ttut_frm::Button3Click);
  connect(FooterButton("exit_but", "Close", 614, 76), &QPushButton::clicked, this,
          &Ttut_frm::exit_butClick);

  // The player draws into the panel and never shows controls of its own.
  mp_ = new MediaPlayer(this);
  mp_->setObjectName("mp");
  mp_->SetDisplay(playback_);
}

QPushButton* Ttut_frm::FooterButton(const char* name, const char* text, int x, int width) {
  auto* button = new QPushButton(QString::fromUtf8(text), footer_);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(x, 8, width, 34);
  // Not auto-default, so a focused footer button does not become the dialog's default for the
  // Enter key.
  button->setAutoDefault(false);
  QFont font(QStringLiteral("Tahoma"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  font.setBold(true);
  button->setFont(font);
  return button;
}

void Ttut_frm::PlayVideo(const std::string& file_name) {
  // All three player steps run inside RunHandler with this dialog's own dialogs_, whose anchor is
  // this dialog's frame corner rather than the main window's.
  RunHandler(dialogs_, [&] {
    mp_->SetFileName(QString::fromStdString(state_.app_dir + file_name));
    mp_->Open();
    mp_->Play();
  });
}

void Ttut_frm::Button1Click() { PlayVideo("loadupdate.wmv"); }
void Ttut_frm::Button2Click() { PlayVideo("checkupdate.wmv"); }
void Ttut_frm::Button3Click() { PlayVideo("applyupdate.wmv"); }

void Ttut_frm::showEvent(QShowEvent* event) {
  // Centred on the screen at every show, whatever the main window's place.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    const QRect area = screen->geometry();
    // The outer frame size, title bar included, is what gets centred: on a 1920x1080 screen a
    // 716x840 frame goes to (602, 120).
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
  }
  QDialog::showEvent(event);
}

void Ttut_frm::exit_butClick() {
  // Ends the modal display only; the player is left as it is.
  accept();
}

}  // namespace qx::ui
