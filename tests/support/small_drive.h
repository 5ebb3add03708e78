#pragma once
// A small file system mounted over a test's folder: a tmpfs with a size and
// a number of files (inodes) of the test's choosing, so that a drive that
// fills up, or runs out of room for files, is real. Mounting needs root (the
// CI machine runs the tests as root); where it is not allowed, mounted()
// is false and the test skips with the reason.
#ifndef _WIN32
#include <sys/mount.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace qx::test {

class SmallDrive {
 public:
  SmallDrive(const std::filesystem::path& folder, std::uint64_t bytes, std::uint64_t files)
      : folder_(folder) {
    const std::string options =
        "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(files) + ",mode=755";
    if (::mount("qx_small_drive", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_not_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
  }
  ~SmallDrive() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDrive(const SmallDrive&) = delete;
  SmallDrive& operator=(const SmallDrive&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace qx::test
#endif
