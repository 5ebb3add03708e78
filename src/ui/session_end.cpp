#include "ui/session_end.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace qx::ui {
namespace {

#ifndef _WIN32
// The signal handler only writes a byte; the notifier picks it up on the
// user-interface thread.
int g_signal_pipe[2] = {-1, -1};

extern "C" void OnTerminateSignal(int) {
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}
#endif

}  // namespace

SessionEnd::SessionEnd(std::function<void()> on_end, QObject* parent)
    : QObject(parent), on_end_(std::move(on_end)) {
  // The window system's quit request reaches the application as a Quit
  // event (the X11 session manager's "die", Windows' end of session). Our
  // own code never sends one: it ends the loop with exit().
  QCoreApplication::instance()->installEventFilter(this);

#ifndef _WIN32
  if (g_signal_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe) == 0) {
    for (int fd : g_signal_pipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signal_pipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
  }
  if (g_signal_pipe[0] >= 0) {
    signal_notifier_ = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, this);
    connect(signal_notifier_, &QSocketNotifier::activated, this, [this] {
      char buffer[16];
      [[maybe_unused]] const ssize_t n = ::read(g_signal_pipe[0], buffer, sizeof buffer);
      End();
    });
  }
#endif
}

SessionEnd::~SessionEnd() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
    End();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void SessionEnd::End() {
  if (ended_) return;
  ended_ = true;
  if (on_end_) on_end_();
}

}  // namespace qx::ui
