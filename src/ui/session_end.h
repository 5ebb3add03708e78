#pragma once
// The end of the session ends the utility without the close confirmation:
// the window system's request to quit (log-off, shut-down) and, on POSIX,
// SIGTERM. Either calls `on_end` once, on the user-interface thread.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace qx::ui {

class SessionEnd : public QObject {
  Q_OBJECT

 public:
  // One per process; installs itself on the application.
  explicit SessionEnd(std::function<void()> on_end, QObject* parent = nullptr);
  ~SessionEnd() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void End();

  std::function<void()> on_end_;
  QSocketNotifier* signal_notifier_ = nullptr;
  bool ended_ = false;
};

}  // namespace qx::ui
