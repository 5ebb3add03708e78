#pragma once
// Reads the system's font configuration on a thread of its own while the
// application object connects to the display. Fontconfig parses a few dozen
// XML files before it can match the first font, several milliseconds of a
// start that takes a few dozen, and the first window laid out would wait
// for it on the main thread. Where the build has no fontconfig this does
// nothing.
#include <thread>

namespace qx {

class FontConfigWarmUp {
 public:
  FontConfigWarmUp();
  ~FontConfigWarmUp() { Join(); }
  FontConfigWarmUp(const FontConfigWarmUp&) = delete;
  FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

  // Waits until the configuration is read. Call it before the first window
  // is built: a font matched meanwhile would read the configuration a second
  // time instead of waiting for this one.
  void Join();

 private:
  std::thread thread_;
};

}  // namespace qx
