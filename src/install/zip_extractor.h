#pragma once
// The ZIP extraction component: an archive opened by setting its file name,
// and every item matching a mask written below a base folder at its stored
// path, with one event per item as it goes and one per item that fails.
//
// Each file is staged (platform/staged_file.h) and put in place only when it
// is whole and its size and CRC-32 match the archive's, so a failed item
// never leaves a truncated file where a good one stood. A name
// that could land outside the base folder (see ConfineEntryPath) is a failed
// item and nothing of it is written; so is a symbolic link. An archive whose
// entries overlap, or whose local headers disagree with its directory, does
// not open. An item that fails for want of space on the drive ends the
// extraction there: every later item would fail the same way.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/folder_index.h"
#include "platform/pos_path.h"
#include "platform/staged_file.h"

struct zip;

namespace qx {

class ZipExtractor {
 public:
  // The item's name as stored in the archive.
  using ItemProgress = std::function<void(const std::string& item)>;
  // The item's name and why it failed, for diagnosis.
  using ItemFailure = std::function<void(const std::string& item, const std::string& reason)>;

  struct Outcome {
    int extracted = 0;  // files and folders written or already there
    int failed = 0;
    int skipped = 0;  // not matching the mask
    // The extraction stopped at this item for want of space (or of room
    // for one more file) on the drive; it is not counted as failed and no
    // failure event was raised for it.
    bool out_of_space = false;
    std::string out_of_space_item;
  };

  ZipExtractor() = default;
  ~ZipExtractor();
  ZipExtractor(const ZipExtractor&) = delete;
  ZipExtractor& operator=(const ZipExtractor&) = delete;

  // The folder spelled as the settings spell paths ("c:\\", resolved through
  // the Wine prefix off Windows; one starting with '/' is a path of this
  // machine). It must exist. Below a drive-letter folder, stored names find
  // what stands there without regard to letter case, as Windows would.
  void SetBaseDirectory(PosPath folder) { base_directory_ = std::move(folder); }
  const PosPath& BaseDirectory() const { return base_directory_; }

  // Opens the archive at `path` (a path of this machine), closing one opened
  // before. Raises QxError when the file is missing, empty, unreadable or not
  // a ZIP archive. Empty text only closes.
  void SetFileName(const std::string& path);
  const std::string& FileName() const { return file_name_; }

  // Extracts every item whose stored name matches `mask` ("*.*" and "*"
  // match every name, as on Windows; otherwise '*' and '?' wildcards over the
  // whole stored name, letter case ignored). Folders are created as needed,
  // existing files replaced; a failed item is reported and the next one
  // taken. Raises QxError only when no archive is open or the base folder
  // is not an existing absolute folder.
  Outcome ExtractFiles(std::string_view mask);

  // The bytes the files matching `mask` take once unpacked, as their
  // headers give them (an entry's data is never allowed beyond its header's
  // size). Raises QxError when no archive is open.
  std::uint64_t UnpackedSize(std::string_view mask) const;

  // When set, each folder an extraction writes into is first rid of the
  // temporary files an interrupted extraction left there (the staged
  // files' own name form only).
  bool RemoveLeftovers = false;

  ItemProgress OnArchiveItemProgress;
  ItemFailure OnProcessItemFailure;
  // Called between items and now and then during a long one, so that the
  // window keeps painting.
  std::function<void()> OnKeepAlive;

 private:
  // Empty on success, otherwise why the item failed. `base` is the base
  // folder's path text without a trailing separator.
  std::string ExtractItem(std::uint64_t index, const std::string& name, const std::string& base);
  // What one extraction knows of each folder below the base, by its path.
  struct Folder {
    std::optional<FolderIndex> index;  // read once, kept current
    bool stands = false;               // known to exist
    std::unique_ptr<platform::StagingFolder> staging;
  };
  Folder& FolderAt(const std::string& path);
  // The name under which the folder at `path` holds `part` as Windows would
  // find it; `part` itself when nothing there matches or the base is not a
  // drive root. Each folder is read once per extraction and kept current
  // with the names its items take.
  std::string SpellingIn(Folder& folder, const std::string& path, const std::string& part);
  // Makes the folder at `path` unless it is there; empty text on success.
  std::string MakeFolder(const std::string& path);
  platform::StagingFolder& StagingFor(Folder& folder, const std::string& path);
  void KeepAliveThrottled();
  void Close();

  PosPath base_directory_{"c:\\"};
  std::string file_name_;
  zip* archive_ = nullptr;
  std::int64_t last_keep_alive_ns_ = 0;
  bool windows_names_ = false;
  std::unordered_map<std::string, Folder> folders_;
  Folder* last_folder_ = nullptr;
  std::string last_folder_path_;
  std::vector<char> buffer_;
  bool item_out_of_space_ = false;  // the last item failed for want of space
};

// '*' and '?' wildcards, ASCII letter case ignored; "*.*" matches every name.
bool MatchesMask(std::string_view mask, std::string_view name);

}  // namespace qx
