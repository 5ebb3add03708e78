#include "ui/main_frm.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if __has_include(<xcb/xproto.h>)
#include <xcb/xproto.h>
#define QX_UI_XCB 1
#endif

#include "core/main_creation.h"
#include "platform/shell.h"
#include "ui/app_icon.h"
#include "ui/gradient_progress_bar.h"
#include "ui/handler_guard.h"
#include "ui/legacy_font.h"
#include "ui/setting_frm.h"
#include "ui/tut_frm.h"
#include "ui/wrapped_button.h"

#ifndef QX_WEB_HOST
#define QX_WEB_HOST "www.vintaro.example"
#endif

namespace qx::ui {
namespace {

const QColor kWindowColour(192, 220, 192);
const QColor kActiveStart(0, 0, 255);
const QColor kPassiveStart(0, 128, 0);
constexpr int kRightMargin = 25;
constexpr int kReplacementsPerShow = 20;
constexpr int kBottomMargin = 50;

constexpr const char* kCloseQuestion =
    "Close QX Updater, Are you sure\rYou will not be notified about updates!";

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* Button(QWidget* parent, const char* name, const char* text, QRect place,
                    const QFont& font) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setGeometry(place);
  b->setFont(font);
  b->setAutoDefault(false);
  return b;
}

QFrame* Separator(QWidget* parent, const char* name, QRect place) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(QString::fromUtf8(name));
  bar->setGeometry(place);
  bar->setFrameShape(QFrame::NoFrame);
  bar->setAutoFillBackground(true);
  QPalette p = bar->palette();
  p.setColor(QPalette::Window, Qt::black);
  bar->setPalette(p);
  return bar;
}

// The last panel reaches to the end of the bar, as the Windows status bar
// draws its last part; `width` is then its least width.
QLabel* Panel(QStatusBar* bar, const char* name, int width, Qt::Alignment alignment,
              bool last = false) {
  auto* label = new QLabel(bar);
  label->setObjectName(QString::fromUtf8(name));
  if (last) {
    label->setMinimumWidth(width);
  } else {
    label->setFixedWidth(width);
  }
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setTextFormat(Qt::PlainText);
  bar->addWidget(label, last ? 1 : 0);
  return label;
}

}  // namespace

Tmain_frm::Tmain_frm(AppState& state, std::vector<std::string> parameters,
                     std::string own_exe_path, MainCommands& commands, QWidget* parent)
    // No system menu: its Move, Size and Maximise are not the operator's to
    // use. The close and minimise boxes stay; both hide the window in the
    // tray.
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      parameters_(std::move(parameters)),
      own_exe_path_(std::move(own_exe_path)),
      commands_(commands),
      dialogs_(this, [this] { return DialogAnchor(); }) {
  // Qt adds the system menu to any window with a close or minimise box;
  // taken away again before the native window exists, which takes its
  // decorations from these flags.
  overrideWindowFlags(windowFlags() & ~Qt::WindowSystemMenuHint);
  setObjectName("main_frm");
  BuildControls();
  BuildTray();

  min_timer_ = new QTimer(this);
  min_timer_->setObjectName("min_timer");
  min_timer_->setInterval(kStartupDelayMs);
  connect(min_timer_, &QTimer::timeout, this, &Tmain_frm::min_timerTimer);
  autotimer_ = new QTimer(this);
  autotimer_->setObjectName("autotimer");
  autotimer_->setInterval(kPeriodicCheckMs);
  connect(autotimer_, &QTimer::timeout, this, &Tmain_frm::autotimerTimer);

  FormCreate();
  // The timers count from here: an error box of the creation must not let
  // the start-up check run before the window has been shown.
  min_timer_->start();
  autotimer_->start();
}

Tmain_frm::~Tmain_frm() {
  if (mytray_ != nullptr) mytray_->hide();
}

void Tmain_frm::BuildControls() {
  setFixedSize(kClientWidth, kClientHeight);
  setFont(LegacyFont("MS Sans Serif", 8));
  setWindowIcon(AppIcon());
  setWindowOpacity(1.0);  // alpha blending at full opacity, so a fade can follow
  setAutoFillBackground(true);

  // The bars first: the panel and the memo are drawn over their ends.
  Separator(this, "separator_h", QRect(0, 180, 113, 2));
  Separator(this, "separator_v", QRect(112, 0, 2, 641));

  cur_pnl_ = new QLabel(this);
  cur_pnl_->setObjectName("cur_pnl");
  cur_pnl_->setGeometry(0, 0, kClientWidth, 41);
  cur_pnl_->setFont(LegacyFont("Tahoma", 14, true));
  cur_pnl_->setAlignment(Qt::AlignCenter);
  cur_pnl_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  cur_pnl_->setTextFormat(Qt::PlainText);
  cur_pnl_->setAutoFillBackground(true);

  const QFont big = LegacyFont("Tahoma", 12, true);
  const QFont normal = LegacyFont("Tahoma", 10, true);
  Button1_ = Button(cur_pnl_, "Button1", "HELP", QRect(588, 4, 75, 33), big);
  Button2_ = Button(this, "Button2", "Tutorial", QRect(8, 213, 99, 33), big);

  rel_hist_but_ = new WrappedButton("For a complete History of release notes click here", this);
  rel_hist_but_->setObjectName("rel_hist_but");
  rel_hist_but_->setGeometry(9, 252, 98, 124);
  rel_hist_but_->setFont(normal);
  rel_hist_but_->setAutoDefault(false);

  check_but_ = Button(this, "check_but", "&Check Only", QRect(8, 378, 100, 47), normal);
  patch_but_ = Button(this, "patch_but", "Apply &Patch", QRect(8, 426, 100, 47), normal);
  setting_but_ = Button(this, "setting_but", "&Settings", QRect(8, 474, 100, 47), normal);
  print_but_ = Button(this, "print_but", "&Print", QRect(8, 522, 100, 48), normal);
  close_but_ = Button(this, "close_but", "&Quit", QRect(8, 571, 100, 47), normal);
  patch_but_->installEventFilter(this);

  relnote_ = new QPlainTextEdit(this);
  relnote_->setObjectName("relnote");
  relnote_->setGeometry(kClientWidth - 554, 41, 554, 578);
  relnote_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  relnote_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  relnote_->setLineWrapMode(QPlainTextEdit::NoWrap);
  relnote_->hide();

  pbar_ = new GradientProgressBar(this);
  pbar_->setObjectName("pbar");
  pbar_->setGeometry(0, kClientHeight - 21 - 30, kClientWidth, 30);
  pbar_->setFont(LegacyFont("Verdana", 10));
  pbar_->setCursor(Qt::WaitCursor);

  stat_ = new QStatusBar(this);
  stat_->setObjectName("stat");
  stat_->setSizeGripEnabled(false);
  stat_->setGeometry(0, kClientHeight - 21, kClientWidth, 21);
  {
    // The system's face colour, not the window's.
    QPalette face = stat_->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    stat_->setPalette(face);
    stat_->setAutoFillBackground(true);
  }
  mode_panel_ = Panel(stat_, "mode_panel", 120, Qt::AlignLeft);
  message_panel_ = Panel(stat_, "message_panel", 300, Qt::AlignHCenter);
  connection_panel_ = Panel(stat_, "connection_panel", 50, Qt::AlignRight, true);

  ApplyWindowColour(kWindowColour);

  connect(Button1_, &QPushButton::clicked, this, &Tmain_frm::Button1Click);
  connect(Button2_, &QPushButton::clicked, this, &Tmain_frm::Button2Click);
  connect(rel_hist_but_, &QPushButton::clicked, this, &Tmain_frm::rel_hist_butClick);
  connect(check_but_, &QPushButton::clicked, this, &Tmain_frm::check_butClick);
  connect(patch_but_, &QPushButton::clicked, this, &Tmain_frm::patch_butClick);
  connect(setting_but_, &QPushButton::clicked, this, &Tmain_frm::setting_butClick);
  connect(print_but_, &QPushButton::clicked, this, &Tmain_frm::print_butClick);
  connect(close_but_, &QPushButton::clicked, this, &Tmain_frm::close_butClick);
}

void Tmain_frm::BuildTray() {
  tray_menu_ = new QMenu(this);
  tray_menu_->setObjectName("tray_menu");
  auto add = [this](const char* name, const char* text, void (Tmain_frm::*slot)()) {
    QAction* a = tray_menu_->addAction(QString::fromUtf8(text));
    a->setObjectName(QString::fromUtf8(name));
    connect(a, &QAction::triggered, this, slot);
  };
  add("Restore1", "&Restore", &Tmain_frm::Restore1Click);
  tray_menu_->addSeparator();
  add("CheckAll1", "&Check Only", &Tmain_frm::CheckAll1Click);
  tray_menu_->addSeparator();
  add("Settings1", "Se&ttings", &Tmain_frm::setting_butClick);
  add("Quit1", "&Quit", &Tmain_frm::Quit1Click);

  mytray_ = new QSystemTrayIcon(windowIcon(), this);
  mytray_->setObjectName("mytray");
  mytray_->setToolTip("Vintaro Updater");
  mytray_->setContextMenu(tray_menu_);
  connect(mytray_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick) mytrayDblClick();
          });
  // For the whole run, from the event loop's first turn: the window first,
  // since it is what the operator waits for. Docking the icon waits on the
  // tray host and the session bus, and the window's map request went out
  // only after it.
  QTimer::singleShot(0, mytray_, [this] { mytray_->show(); });
}

// --- creation, showing, closing -------------------------------------------

void Tmain_frm::FormCreate() {
  const MainCreation created = RunMainCreation(state_, parameters_, own_exe_path_);
  setWindowTitle(Q(created.caption));
  if (created.error) {
    // The remaining steps are skipped; the window still opens.
    dialogs_.ShowError(*created.error);
    return;
  }
  RunHandler(dialogs_, [this] { commands_.SetUpdateLog(state_.shared); });
}

void Tmain_frm::FormShow() {
  const bool active = state_.shared.xfer;
  for (int level = 0; level <= 2; ++level) {
    pbar_->SetStartColour(level, active ? kActiveStart : kPassiveStart);
  }
  mode_panel_->setText(active ? "Active" : "Passive");
  replacements_left_ = kReplacementsPerShow;
  PlaceAtLowerRight();
}

QPoint Tmain_frm::DialogAnchor() const {
  // The outer frame's Left, Top and Height; the division truncates toward
  // zero. Kept by Qt while the window is hidden, so boxes still open there.
  const QRect frame = frameGeometry();
  return {frame.left() + 75, frame.top() + frame.height() / 2};
}

QRect Tmain_frm::OuterGeometry() const {
  // The widget's own record of its frame is refreshed only when the window
  // moves or changes size; a frame the window manager reports later (in a
  // property) is seen only by the window's live one.
  if (isVisible() && windowHandle() != nullptr) return windowHandle()->frameGeometry();
  return frameGeometry();
}

QPoint Tmain_frm::LowerRightPlace() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return OuterGeometry().topLeft();
  const QRect area = screen->geometry();
  const QSize outer = OuterGeometry().size();
  return {area.x() + area.width() - outer.width() - kRightMargin,
          area.y() + area.height() - outer.height() - kBottomMargin};
}

void Tmain_frm::PlaceAtLowerRight() {
  placed_frame_size_ = OuterGeometry().size();
  if (isVisible() && windowHandle() != nullptr) {
    // The client's place from the live frame, not the widget's record of it.
    const QMargins frame = windowHandle()->frameMargins();
    setGeometry(QRect(LowerRightPlace() + QPoint(frame.left(), frame.top()), size()));
  } else {
    move(LowerRightPlace());
  }
}

void Tmain_frm::showEvent(QShowEvent* event) {
  // Only the shows we ask for; the window system's own (a restore from its
  // minimised state) do not move the window.
  if (!event->spontaneous()) {
    FormShow();
    check_frame_ = true;
  }
  QWidget::showEvent(event);
}

void Tmain_frm::paintEvent(QPaintEvent* event) {
  // At the first paint after a show the window manager has framed the
  // window: a frame it added after FormShow placed it is only known now.
  if (check_frame_) {
    check_frame_ = false;
    if (OuterGeometry().size() != placed_frame_size_) {
      QTimer::singleShot(0, this, [this] {
        if (isVisible()) PlaceAtLowerRight();
      });
    }
  }
  QWidget::paintEvent(event);
}

void Tmain_frm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // A window manager that adds its frame after the first placement makes
  // the outer size known only now, and one may map the window at a place of
  // its own choosing (openbox did, now and then, in the middle of the
  // screen), or move it for a drag of its title bar: the window is not the
  // operator's to move, so it is placed again. A few times per show, so a
  // manager that keeps refusing the place is not fought for ever.
  KeepInPlace();
}

void Tmain_frm::KeepInPlace() {
  if (!isVisible() || isMinimized() || replacements_left_ <= 0) return;
  const QRect outer = OuterGeometry();
  if (outer.size() != placed_frame_size_ || outer.topLeft() != LowerRightPlace()) {
    --replacements_left_;
    PlaceAtLowerRight();
  }
}

bool Tmain_frm::nativeEvent(const QByteArray& type, void* message, qintptr* result) {
#ifdef QX_UI_XCB
  if (type == "xcb_generic_event_t" &&
      (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
    // A window manager tells the frame it put around the window in a
    // property (_NET_FRAME_EXTENTS), now and then only after the first
    // paint and without moving the window: once Qt has read it, the outer
    // size may have changed, and the window is placed again.
    // Only a new frame size counts here: many properties change while the
    // window manager takes the window, and a place still on its way would
    // use up the re-placements meant for its moves.
    QTimer::singleShot(0, this, [this] {
      if (isVisible() && !isMinimized() && OuterGeometry().size() != placed_frame_size_) {
        PlaceAtLowerRight();
      }
    });
  }
#endif
  return QWidget::nativeEvent(type, message, result);
}

bool Tmain_frm::FormCloseQuery() {
  return dialogs_.MessageDlgPos(kCloseQuestion, MsgType::Custom, kYes | kNo) == ModalResult::Yes;
}

void Tmain_frm::closeEvent(QCloseEvent* event) {
  if (ending_) {
    event->accept();
    return;
  }
  if (quit_requested_) {
    quit_requested_ = false;
    if (FormCloseQuery()) {
      event->accept();
      emit ProgramEnds();
      return;
    }
  }
  // The title-bar close box, Alt+F4 and a refused quit only hide.
  event->ignore();
  HideToTray();
}

void Tmain_frm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Minimising from the title bar or the taskbar hides the window instead.
  if (isMinimized() && isVisible()) {
    const bool from_window_system = event->spontaneous();
    QTimer::singleShot(0, this, [this, from_window_system] {
      if (!isMinimized() || !isVisible()) return;
      // The X11 plugin keeps the minimised state HideToTray asked for until a
      // window manager answers; with none, a later property change of the
      // window reports it again, also after a tray restore. A window really
      // minimised is off the screen; one still exposed has only been told a
      // stale state, so it stays up and its state is put right.
      if (from_window_system && windowHandle() != nullptr && windowHandle()->isExposed()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        return;
      }
      HideToTray();
    });
  }
}

bool Tmain_frm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == patch_but_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    // Run once the press has been delivered, so the command's dialogs do
    // not open inside the button's mouse handling.
    QTimer::singleShot(0, this, &Tmain_frm::patch_butMouseDown);
  }
  return QWidget::eventFilter(watched, event);
}

void Tmain_frm::EndSession() {
  if (ending_) return;
  ending_ = true;
  dialogs_.SetSuppressed(true);
  emit ProgramEnds();
}

// --- tray -----------------------------------------------------------------

void Tmain_frm::HideToTray() {
  // Only hidden, not also marked minimised: clearing that mark on a hidden
  // window makes the X11 plugin map it on its own just before show() maps it
  // again, and about one restore in three then left the window unmapped
  // under a window manager.
  hide();
  // A hidden window keeps its full-size image (shared with the display
  // server), for the hours the utility spends in the tray. The next show
  // repaints into an image of the window's size again. The style's cached
  // pictures of the controls go too, and the memory freed goes back to the
  // system instead of waiting in the allocator.
  if (QBackingStore* store = backingStore(); store != nullptr) store->resize(QSize(1, 1));
  QPixmapCache::clear();
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void Tmain_frm::RestoreFromTray() {
  // Asked for while a command runs (a second start during the start-up
  // check): the command may still send the window to the tray, so the
  // restore is made again as soon as it ends.
  if (gate_.Busy()) gate_.RunOrHold("restore", [this] { ShowFromTray(); });
  ShowFromTray();
}

void Tmain_frm::ShowFromTray() {
  // The state first: a window shown while marked minimised (by the minimise
  // box) would be mapped iconic by the X11 window system.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();  // FormShow: mode panel, colours, the lower-right place
  raise();
  activateWindow();
}

void Tmain_frm::ShowTrayNotice(const std::string& text) {
  mytray_->showMessage("Vintaro POS", Q(text), QSystemTrayIcon::NoIcon, 10000);
}

bool Tmain_frm::IsMinimised() const {
  return (windowState() & Qt::WindowMinimized) != 0 || !isVisible();
}

// --- commands ---------------------------------------------------------------

namespace {

// Eats the input events that reach the application while it lives.
class InputDrop : public QObject {
 public:
  InputDrop() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }
  InputDrop(const InputDrop&) = delete;
  InputDrop& operator=(const InputDrop&) = delete;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void Tmain_frm::DropDeferredInput() {
  // KeepAlive lets everything but input through while a command blocks, so
  // the clicks made meanwhile wait in the queue; delivered now they would
  // start the commands the operator clicked while the other one ran.
  InputDrop drop;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Tmain_frm::RunCommand(const std::function<void()>& command) {
  gate_.TryRun([&] {
    RunHandler(dialogs_, command);
    DropDeferredInput();
  });
}

void Tmain_frm::RunTick(const std::string& source, const std::function<void()>& command) {
  gate_.RunOrHold(source, [this, command] {
    RunHandler(dialogs_, command);
    DropDeferredInput();
  });
}

std::string Tmain_frm::ReleaseHistoryAddress() {
  return std::string("http://") + QX_WEB_HOST + "/renewal/release.htm";
}

platform::OwnerWindow Tmain_frm::OwnerHandle() { return static_cast<platform::OwnerWindow>(winId()); }

void Tmain_frm::ReportShellFailure(const std::string& what, const std::string& target,
                                   const platform::ShellOutcome& outcome) {
  if (outcome.started) return;
  dialogs_.MessageDlgPos(what + "\r" + target + "\r" + outcome.reason, MsgType::Error, kOk);
}

void Tmain_frm::Button1Click() {
  RunCommand([this] {
    const std::string guide = state_.shared.app_dir + "instructions.pdf";
    ReportShellFailure("The help document could not be opened.", guide,
                       platform::ShellOpen(guide, OwnerHandle(), "open", [this] { KeepAlive(); }));
  });
}

void Tmain_frm::Button2Click() {
  RunCommand([this] {
    if (tut_frm_ != nullptr) tut_frm_->exec();
  });
}

void Tmain_frm::rel_hist_butClick() {
  RunCommand([this] {
    const std::string page = ReleaseHistoryAddress();
    ReportShellFailure("The release history page could not be opened.", page,
                       platform::ShellOpen(page, 0, "Open", [this] { KeepAlive(); }));
  });
}

void Tmain_frm::check_butClick() {
  RunCommand([this] { commands_.CheckForUpdate(state_, *this); });
}

void Tmain_frm::patch_butClick() {
  RunCommand([this] { commands_.ApplyNewestUpdate(state_, *this); });
}

void Tmain_frm::patch_butMouseDown() {
  RunCommand([this] { commands_.ApplyCheckedArchive(state_, *this); });
}

void Tmain_frm::setting_butClick() {
  RunCommand([this] {
    if (setting_frm_ != nullptr) setting_frm_->exec();
  });
}

void Tmain_frm::print_butClick() {
  RunCommand([this] {
    const std::string notes = state_.shared.app_dir + "relnote.txt";
    ReportShellFailure("The release notes could not be printed.", notes,
                       platform::ShellPrint(notes, OwnerHandle(), [this] { KeepAlive(); }));
  });
}

void Tmain_frm::close_butClick() {
  // Quitting is never refused because another command runs (a tray "&Quit"
  // while a box of that command is up): like a timer tick, it is held and
  // the question comes as soon as that command ends.
  RunTick("quit", [this] {
    quit_requested_ = true;
    close();
    quit_requested_ = false;
  });
}

void Tmain_frm::min_timerTimer() {
  min_timer_->stop();  // the start-up check runs once
  RunTick("min_timer", [this] { commands_.StartupCheck(state_, *this); });
}

void Tmain_frm::autotimerTimer() {
  RunTick("autotimer", [this] { commands_.CheckForUpdate(state_, *this); });
}

void Tmain_frm::mytrayDblClick() { RestoreFromTray(); }
void Tmain_frm::Restore1Click() { RestoreFromTray(); }
void Tmain_frm::CheckAll1Click() { check_butClick(); }
void Tmain_frm::Quit1Click() { close_butClick(); }

// --- WindowPort -------------------------------------------------------------

void Tmain_frm::ShowMessagePos(const std::string& text) { dialogs_.ShowMessagePos(text); }

ModalResult Tmain_frm::MessageDlgPos(const std::string& text, MsgType type, MsgButtons buttons) {
  return dialogs_.MessageDlgPos(text, type, buttons);
}

void Tmain_frm::ShowMessage(const std::string& text) { dialogs_.ShowMessage(text); }

ModalResult Tmain_frm::ShowSelfClosingMessage(const std::string& text, MsgType type,
                                              MsgButtons buttons,
                                              std::chrono::milliseconds timeout) {
  return dialogs_.ShowSelfClosingMessage(text, type, buttons, timeout);
}

std::optional<std::string> Tmain_frm::InputBox(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initial) {
  return dialogs_.InputBox(caption, prompt, initial);
}

void Tmain_frm::ShowError(const std::string& text) { dialogs_.ShowError(text); }

void Tmain_frm::SetMessagePanel(const std::string& text) { message_panel_->setText(Q(text)); }

std::string Tmain_frm::MessagePanel() const { return message_panel_->text().toStdString(); }

void Tmain_frm::SetConnectionPanel(const std::string& text) {
  connection_panel_->setText(Q(text));
}

void Tmain_frm::SetProgress(int percent) { pbar_->setValue(std::clamp(percent, 0, 100)); }

void Tmain_frm::SetProgressHint(const std::string& text) { pbar_->setToolTip(Q(text)); }

void Tmain_frm::ApplyWindowColour(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::Window, colour);
  setPalette(p);
  QPalette panel = cur_pnl_->palette();
  panel.setColor(QPalette::Window, colour);
  cur_pnl_->setPalette(panel);
}

void Tmain_frm::SetBanner(const std::string& caption, Rgb colour) {
  const QString text = Q(caption);
  // Centred across the panel; where the font Qt substitutes for Tahoma is
  // wider than Tahoma and the centred caption would run under HELP, it ends
  // just left of the button instead.
  const int button_left = Button1_->x() - 8;
  const int advance = cur_pnl_->fontMetrics().horizontalAdvance(text);
  const bool under_button = (cur_pnl_->width() + advance) / 2 > button_left;
  cur_pnl_->setAlignment(under_button ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
  cur_pnl_->setIndent(under_button ? cur_pnl_->width() - button_left : -1);
  cur_pnl_->setText(text);
  ApplyWindowColour(QColor(colour.r, colour.g, colour.b));
}

void Tmain_frm::ShowNotes(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << Q(line);
  relnote_->setPlainText(text.join('\n'));
  relnote_->show();
}

void Tmain_frm::SetOpacity(int alpha) { setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0); }

void Tmain_frm::Pause(int milliseconds) {
  if (milliseconds <= 0) {
    KeepAlive();
    return;
  }
  QEventLoop wait;
  QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
  wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void Tmain_frm::KeepAlive() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace qx::ui
