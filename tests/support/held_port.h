#pragma once
// A port on 127.0.0.1 that takes connections and says nothing, until the
// test lets them go: an update server that holds the utility's log-on, so
// the window of the start-up check stays up for as long as the test needs
// to look at it, however slow the machine.
#include <string>

namespace qx::test {

class HeldPort {
 public:
  HeldPort();
  ~HeldPort();
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  // "127.0.0.1:port", as the utility takes a server.
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

  // Resets the connections waiting for a greeting and refuses the ones
  // after: a log-on fails at once.
  void Release();

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace qx::test
