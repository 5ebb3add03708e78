#pragma once
// Finding a name in a folder without regard to letter case, as Windows
// finds a file whatever the case it is asked for in. On a file system that
// tells case apart a folder may hold several names that differ only in
// case: the exact spelling then wins, else the lowest of the others in byte
// order, so the choice never depends on the order the folder lists them in.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx {

// The names of one folder, read once, by their ASCII-lower-cased spelling.
class FolderIndex {
 public:
  FolderIndex() = default;
  // A missing or unreadable folder gives an empty index.
  explicit FolderIndex(const std::filesystem::path& folder);

  // Every name equal to `name` without regard to ASCII case: the exact
  // spelling first, then the others in byte order. Empty when none.
  std::vector<std::string> Spellings(std::string_view name) const;
  // The first of Spellings(name); nullopt when there is none.
  std::optional<std::string> Find(std::string_view name) const;

  // A name that was created in the folder after the index read it.
  void Add(const std::string& name);

  // The spelling an item named `name` takes in the folder: what stands there
  // in another letter case (as Find gives it), else `name`, which the index
  // then holds as standing there. One look-up where Find and Add take two.
  std::string Claim(const std::string& name);

 private:
  // The spellings of one lower-cased name; more than one only where the
  // file system tells case apart.
  struct Names {
    std::string first;
    std::vector<std::string> others;
  };
  std::unordered_map<std::string, Names> by_lower_;
};

// The spelling `name` has in `folder`, as FolderIndex finds it; where the
// file system tells case apart, a name that stands there as asked is taken
// without reading the folder.
std::optional<std::string> FindSpelling(const std::filesystem::path& folder, std::string_view name);

}  // namespace qx
