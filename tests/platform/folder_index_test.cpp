// The one lookup of a name in a folder without regard to letter case, which
// the POS paths, the POS tables and the extraction below a drive root share.
#include "platform/folder_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

struct LookupCase {
  const char* what;
  std::vector<std::string> names;  // in the folder
  const char* asked;
  std::optional<std::string> found;
};

// Names that differ only in case can stand side by side only where the file
// system tells case apart.
#ifdef _WIN32
const LookupCase kCases[] = {
    {"exact", {"vintaro.exe"}, "vintaro.exe", "vintaro.exe"},
    {"other case", {"VINTARO.EXE"}, "vintaro.exe", "VINTARO.EXE"},
    {"none", {"other.exe"}, "vintaro.exe", std::nullopt},
};
#else
const LookupCase kCases[] = {
    {"exact", {"vintaro.exe"}, "vintaro.exe", "vintaro.exe"},
    {"other case", {"VINTARO.EXE"}, "vintaro.exe", "VINTARO.EXE"},
    {"exact wins over another case", {"Vintaro.exe", "VINTARO.EXE", "vintaro.exe"}, "vintaro.exe",
     "vintaro.exe"},
    {"lowest of the other spellings", {"vintaro.EXE", "Vintaro.exe", "VINTARO.exe"}, "vintaro.exe",
     "VINTARO.exe"},
    {"none", {"other.exe", "vintaro.exe.bak"}, "vintaro.exe", std::nullopt},
    {"only ASCII letters fold", {"\xC3\x84rger.txt"}, "\xC3\xA4rger.txt", std::nullopt},
};
#endif

TEST(FolderIndexTest, FindsTheSpellingOnDisk) {
  for (const LookupCase& c : kCases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    for (const auto& name : c.names) test::WriteFile(dir.file(name), name);
    EXPECT_EQ(FolderIndex(dir.path()).Find(c.asked), c.found);
    EXPECT_EQ(FindSpelling(dir.path(), c.asked), c.found);
  }
}

TEST(FolderIndexTest, SpellingsListTheExactOneFirstThenTheOthersInOrder) {
  test::TempDir dir;
#ifndef _WIN32
  for (const char* name : {"b.TXT", "B.txt", "b.txt"}) test::WriteFile(dir.file(name), name);
  EXPECT_EQ(FolderIndex(dir.path()).Spellings("b.txt"),
            (std::vector<std::string>{"b.txt", "B.txt", "b.TXT"}));
  EXPECT_EQ(FolderIndex(dir.path()).Spellings("B.TXT"),
            (std::vector<std::string>{"B.txt", "b.TXT", "b.txt"}));
#endif
  EXPECT_TRUE(FolderIndex(dir.path() / "missing").Spellings("b.txt").empty());
}

TEST(FolderIndexTest, ANameAddedAfterTheReadIsFound) {
  test::TempDir dir;
  test::WriteFile(dir.file("Reports"), "");
  FolderIndex index(dir.path());
  EXPECT_EQ(index.Find("NEW.TXT"), std::nullopt);
  index.Add("New.txt");
  EXPECT_EQ(index.Find("NEW.TXT"), "New.txt");
  EXPECT_EQ(index.Find("reports"), "Reports");
}

// What an item of the extraction takes: what stands there, or its own name,
// which later items of the same name in another case then take.
TEST(FolderIndexTest, AClaimedNameIsWhatLaterClaimsFind) {
  test::TempDir dir;
  test::WriteFile(dir.file("Reports"), "");
  FolderIndex index(dir.path());
  EXPECT_EQ(index.Claim("REPORTS"), "Reports");
  EXPECT_EQ(index.Claim("new.txt"), "new.txt");
  EXPECT_EQ(index.Find("NEW.TXT"), "new.txt");
  EXPECT_EQ(index.Claim("New.Txt"), "new.txt");
}

}  // namespace
}  // namespace qx
