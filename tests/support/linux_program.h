#pragma once
// The Linux machine that the Windows suites run on under Wine: its paths,
// and its programs (the test FTP server's interpreter, sha256sum, ln).
//
// Wine starts a Linux executable it is asked to run as a process of the
// Linux system, but gives back no handle to it. So the program's standard
// input and output are one end of a loopback connection and LinuxProgram
// holds the other: it sees the program end (the connection closes), and the
// program sees it go (its input ends), also when the test program dies.
// In the Linux suites, LinuxPath is the path as it stands.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx::test {

// `path` as a Linux program sees it.
std::string LinuxPath(const std::filesystem::path& path);

#ifdef _WIN32
class LinuxProgram {
 public:
  // argv[0]: the program's absolute Linux path; the arguments reach it as given.
  explicit LinuxProgram(const std::vector<std::string>& argv);
  ~LinuxProgram();  // closes this end of the connection: the program's input ends
  LinuxProgram(const LinuxProgram&) = delete;
  LinuxProgram& operator=(const LinuxProgram&) = delete;

  // False once the program has ended.
  bool Running();
  // What the program wrote to its standard output until it ended, or
  // nullopt when it has not ended within `timeout`.
  std::optional<std::string> Output(std::chrono::milliseconds timeout);

 private:
  // Takes what has arrived, or the end, waiting up to `wait_ms` for either;
  // false when there was neither.
  bool ReadSome(int wait_ms);

  std::uintptr_t socket_;
  bool ended_ = false;
  std::string output_;
};

// Runs `argv` and returns its standard output once it has ended.
std::string RunLinuxProgram(const std::vector<std::string>& argv);

// The command line that gives a program `argv` (UTF-8) back as it is.
std::wstring WideCommandLine(const std::vector<std::string>& argv);
#endif

}  // namespace qx::test
