/* Starts a program and reports how long it took until a top-level window
 * whose title begins with a given text was mapped on the X display, then
 * ends the program (SIGTERM, then SIGKILL).
 *
 *   launch_until_mapped TITLE-PREFIX TIMEOUT-SECONDS PROGRAM [ARGS...]
 *
 * Prints the milliseconds from just before fork() to the MapNotify event,
 * then the CPU milliseconds the program had used by then (all its threads,
 * also those already ended), which a busy machine does not inflate as it
 * does the wall time. The display is watched through SubstructureNotify
 * on the root window, so nothing polls and the figure does not depend on a
 * polling interval. Exit status 1 when no such window appeared in time. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static int title_matches(Display* dpy, Window w, const char* prefix) {
  XTextProperty prop;
  int ok = 0;
  if (XGetWMName(dpy, w, &prop) && prop.value) {
    ok = strncmp((const char*)prop.value, prefix, strlen(prefix)) == 0;
    XFree(prop.value);
  }
  return ok;
}

/* CPU time of the process in ms, all its threads, also those that have
 * ended (-1 when unreadable). */
static double cpu_ms(pid_t pid) {
  clockid_t clock;
  struct timespec ts;
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0) return -1;
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static void end_child(pid_t pid) {
  int status;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    struct timespec pause = {0, 50 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s TITLE-PREFIX TIMEOUT-SECONDS PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const char* prefix = argv[1];
  const double timeout_ms = atof(argv[2]) * 1000.0;
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);

  const double start = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  if (pid < 0) return 2;

  int found = 0;
  double mapped_at = 0;
  double used_ms = -1;
  const int fd = ConnectionNumber(dpy);
  while (!found && now_ms() - start < timeout_ms) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      /* The title is set before the window is mapped, so it can be read
       * at the MapNotify. */
      if (ev.type == MapNotify && title_matches(dpy, ev.xmap.window, prefix)) {
        mapped_at = now_ms();
        used_ms = cpu_ms(pid);
        found = 1;
        break;
      }
    }
    if (found) break;
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 50);
  }
  end_child(pid);
  XCloseDisplay(dpy);
  if (!found) {
    fprintf(stderr, "no window titled \"%s...\" within %s s\n", prefix, argv[2]);
    return 1;
  }
  printf("%.1f %.1f\n", mapped_at - start, used_ms);
  return 0;
}
