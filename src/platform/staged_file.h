#pragma once
// A file that takes its name only once it is whole. It is written with no
// name (or under a temporary one beside its target) and then put in place
// at once, replacing the file that stood there; a write that fails or is cut
// short never leaves a partial file under the target's name, and an
// uncommitted file is removed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx::platform {

// Whether `name` has the form of the temporary names staged files take
// (".qx", twelve lowercase hex digits, ".part"): what an interrupted run
// may have left behind, and nothing of anyone else's.
bool IsStagedTempName(std::string_view name);

// The folder staged files go into, opened once for all of them.
class StagingFolder {
 public:
  // `path` is a UTF-8 path of this machine, of a folder that exists.
  explicit StagingFolder(std::string path);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::string& path() const { return path_; }
  // `name` in this folder, as a path.
  std::string PathOf(const std::string& name) const;

 private:
  friend class StagedFile;
  std::string path_;
#ifndef _WIN32
  int Descriptor();
  int fd_ = -1;
  bool opened_ = false;
#endif
};

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Starts the file that is to become `name` in `folder`, which must stay
  // open until the commit. Empty text on success, else why not.
  std::string Open(StagingFolder& folder, const std::string& name);
  bool Write(const void* data, std::size_t size);
  // Gives the file its modification time (seconds since 1970; none keeps
  // the time of writing) and then its name. Empty text on success;
  // otherwise why not, and the file is gone.
  std::string Commit(std::optional<std::int64_t> modified);

  // Whether the last failure of Open, Write or Commit was for want of space
  // (or of room for one more file) on the drive.
  bool out_of_space() const { return out_of_space_; }

 private:
  void Discard() noexcept;

  StagingFolder* folder_ = nullptr;
  std::string name_;
  std::string temp_;  // the temporary name in the folder, when the file has one
  bool out_of_space_ = false;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace qx::platform
