#include "install/zip_extractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "install/whole_archive.h"
#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "support/temp_dir.h"
#include "support/test_drive.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const std::string kZips = std::string(QX_FIXTURE_DIR) + "/zip/";

// What one extraction reported.
struct Report {
  std::vector<std::string> progress;
  std::map<std::string, std::string> failures;  // item -> reason
  int keep_alive = 0;
  ZipExtractor::Outcome outcome;
};

Report Extract(const std::string& archive, const std::string& base, const std::string& mask = "*.*") {
  Report run;
  ZipExtractor zip;
  zip.OnArchiveItemProgress = [&](const std::string& item) { run.progress.push_back(item); };
  zip.OnProcessItemFailure = [&](const std::string& item, const std::string& why) {
    run.failures[item] = why;
  };
  zip.OnKeepAlive = [&] { ++run.keep_alive; };
  zip.SetBaseDirectory(PosPath(base));
  zip.SetFileName(archive);
  run.outcome = zip.ExtractFiles(mask);
  return run;
}

// Every regular file below `root`, relative, '/'-separated.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file() && !e.is_symlink()) {
      const std::u8string name = fs::relative(e.path(), root).generic_u8string();
      out.insert(std::string(name.begin(), name.end()));
    }
  }
  return out;
}

// The files of the fixture tree, which the archives were made from.
std::set<std::string> TreeFiles() { return FilesBelow(kZips + "tree"); }

class ZipTreeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ZipTreeTest, RestoresEveryStoredPathBelowTheBase) {
  TempDir dir;
  const Report run = Extract(kZips + GetParam(), dir.dir_with_sep());

  EXPECT_TRUE(run.failures.empty());
  EXPECT_EQ(run.outcome.failed, 0);
  EXPECT_EQ(FilesBelow(dir.path()), TreeFiles());
  for (const auto& name : TreeFiles()) {
    EXPECT_EQ(ReadFile(dir.file(name)), ReadFile(kZips + "tree/" + name)) << name;
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "vintaro" / "data"));  // an empty folder entry
  EXPECT_TRUE(fs::is_empty(dir.path() / "vintaro" / "data"));

  // One progress report per item, in archive order, with the stored name.
  EXPECT_EQ(static_cast<int>(run.progress.size()), run.outcome.extracted);
  EXPECT_NE(std::find(run.progress.begin(), run.progress.end(), "vintaro/help files/guide.txt"),
            run.progress.end());
  EXPECT_GE(run.keep_alive, static_cast<int>(run.progress.size()));
}

INSTANTIATE_TEST_SUITE_P(Zippers, ZipTreeTest,
                         ::testing::Values("tree_infozip.zip", "tree_pyzip.zip"));

TEST(ZipExtractorTest, ReplacesExistingFilesAndLeavesOthersAlone) {
  TempDir dir;
  fs::create_directories(dir.path() / "vintaro");
  WriteFile(dir.file("vintaro/readme.txt"), "old readme, much longer than the new one ........"
                                            "..............................................");
  WriteFile(dir.file("vintaro/config.dbf"), "store data");

  const Report run = Extract(kZips + "tree_infozip.zip", dir.dir_with_sep());

  EXPECT_TRUE(run.failures.empty());
  EXPECT_EQ(ReadFile(dir.file("vintaro/readme.txt")), ReadFile(kZips + "tree/vintaro/readme.txt"));
  EXPECT_EQ(ReadFile(dir.file("vintaro/config.dbf")), "store data");
}

// Below a drive root the POS files are Windows files: an item whose stored
// name differs only in letter case from what stands there replaces that
// file and goes into that folder, as it would on Windows, instead of making
// a second file or folder beside it that the POS would not see.
TEST(ZipExtractorTest, BelowADriveRootNamesMatchWithoutRegardToCase) {
  test::TestDrive drive;
  const fs::path c = drive.root();
  fs::create_directories(c / "VINTARO" / "Reports");
  WriteFile((c / "VINTARO" / "README.TXT").string(), "old readme");
  WriteFile((c / "VINTARO" / "Reports" / "Daily.Rpt").string(), "old report");

  const Report run = Extract(kZips + "tree_infozip.zip", drive.Path(""));

  EXPECT_TRUE(run.failures.empty());
  std::map<std::string, std::string> on_disk;  // stored name -> where it must land
  std::set<std::string> expected;
  for (const auto& name : TreeFiles()) {
    std::string where = "VINTARO" + name.substr(std::string("vintaro").size());
    if (name == "vintaro/readme.txt") where = "VINTARO/README.TXT";
    if (name == "vintaro/reports/daily.rpt") where = "VINTARO/Reports/Daily.Rpt";
    on_disk[name] = where;
    expected.insert(where);
  }
  ASSERT_EQ(FilesBelow(c), expected);
  for (const auto& [name, where] : on_disk) {
    EXPECT_EQ(ReadFile((c / where).string()), ReadFile(kZips + "tree/" + name)) << name;
  }
}

// Stored names beyond ASCII land as Windows shows them: UTF-8 names as
// they are, a name of an older Windows tool (DOS code page, no UTF-8 flag)
// translated; here also from an archive and into a folder whose own names
// are beyond ASCII.
TEST(ZipExtractorTest, NamesBeyondAsciiLandAsWindowsShowsThem) {
  TempDir dir;
  const fs::path base = dir.path() / PathFromUtf8("B\u00fcro \u2713");
  fs::create_directories(base);
  const fs::path archive = dir.path() / PathFromUtf8("Aktualisierung f\u00fcr Caf\u00e9.zip");
  fs::copy_file(kZips + "names_pyzip.zip", archive);

  const Report run = Extract(PathToUtf8(archive), PathToUtf8(base / ""));

  EXPECT_TRUE(run.failures.empty());
  const std::map<std::string, std::string> expected = {
      {"vintaro/Caf\u00e9/men\u00fc.txt", "menu\n"},
      {"vintaro/\u65e5\u672c.txt", "cjk\n"},
      {"vintaro/r\u00e9sum\u00e9.txt", "resume\n"}};
  std::set<std::string> names;
  for (const auto& [name, content] : expected) {
    names.insert(name);
    EXPECT_EQ(ReadFile(base / PathFromUtf8(name)), content) << name;
  }
  EXPECT_EQ(FilesBelow(base), names);
  EXPECT_NE(std::find(run.progress.begin(), run.progress.end(), "vintaro/r\u00e9sum\u00e9.txt"),
            run.progress.end());
}

TEST(ZipExtractorTest, WindowsSeparatorsMakeFolders) {
  TempDir dir;
  const Report run = Extract(kZips + "backslash_pyzip.zip", dir.dir_with_sep());
  EXPECT_TRUE(run.failures.empty());
  EXPECT_EQ(ReadFile(dir.file("vintaro/reports/weekly.rpt")), "weekly report\r\n");
}

TEST(ZipExtractorTest, Zip64EntriesAreRead) {
  TempDir dir;
  const Report run = Extract(kZips + "zip64_pyzip.zip", dir.dir_with_sep());
  EXPECT_TRUE(run.failures.empty());
  const std::string expected = ReadFile(kZips + "tree/vintaro/reports/daily.rpt");
  EXPECT_EQ(ReadFile(dir.file("vintaro/zip64/a.bin")), expected);
  EXPECT_EQ(ReadFile(dir.file("vintaro/zip64/b.txt")), expected);
}

struct CorruptCase {
  const char* archive;
  std::set<std::string> bad;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.archive; }

class ZipCorruptTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(ZipCorruptTest, ReportsEachBadItemAndExtractsTheRest) {
  const CorruptCase& c = GetParam();
  TempDir dir;
  // A good copy of each bad item stands where it would go.
  for (const auto& name : c.bad) {
    fs::create_directories((dir.path() / name).parent_path());
    WriteFile(dir.file(name), "the good copy from last week");
  }

  const Report run = Extract(kZips + c.archive, dir.dir_with_sep());

  std::set<std::string> failed;
  for (const auto& [name, why] : run.failures) failed.insert(name);
  EXPECT_EQ(failed, c.bad);
  EXPECT_EQ(run.outcome.failed, static_cast<int>(c.bad.size()));
  for (const auto& name : TreeFiles()) {
    if (c.bad.count(name) != 0) {
      EXPECT_EQ(ReadFile(dir.file(name)), "the good copy from last week") << name;
    } else {
      EXPECT_EQ(ReadFile(dir.file(name)), ReadFile(kZips + "tree/" + name)) << name;
    }
  }
  // No temporary file is left behind.
  EXPECT_EQ(FilesBelow(dir.path()), TreeFiles());
}

INSTANTIATE_TEST_SUITE_P(
    Zippers, ZipCorruptTest,
    ::testing::Values(CorruptCase{"corrupt_infozip.zip", {"vintaro/reports/daily.rpt"}},
                      CorruptCase{"corrupt_pyzip.zip",
                                  {"vintaro/vintaro.exe", "vintaro/reports/daily.rpt"}}));

TEST(ZipExtractorTest, NothingIsWrittenOutsideTheRoot) {
  test::TestDrive drive;
  const bool etc_x_before = fs::exists("/etc/x");
  const fs::path absolute = "/tmp/qx_zip_escape_absolute.txt";
  fs::remove(absolute);

  // The drive's root is a folder below the test drive's own one, so what
  // climbs out of it ("../", "vintaro/../../") would land where it is seen.
  const Report run = Extract(kZips + "escape_pyzip.zip", drive.Path(""));

  const std::string root = fs::relative(drive.root(), drive.top()).generic_string();
  EXPECT_EQ(FilesBelow(drive.top()),
            (std::set<std::string>{root + "/vintaro/first.txt", root + "/vintaro/last.txt"}));
  EXPECT_FALSE(fs::exists(absolute));
  if (!etc_x_before) {
    EXPECT_FALSE(fs::exists("/etc/x"));
  }

  const std::set<std::string> refused = {
      "../escape_parent.txt",         "vintaro/../../escape_nested.txt",
      "/etc/x",                       "/tmp/qx_zip_escape_absolute.txt",
      "c:/escape_drive_slash.txt",    "c:\\escape_drive_backslash.txt",
      "..\\escape_backslash.txt",     "vintaro\\..\\..\\escape_backslash_nested.txt",
      "vintaro/.. /escape_trailing_blank.txt", "vintaro/NUL.txt"};
  std::set<std::string> failed;
  for (const auto& [name, why] : run.failures) {
    failed.insert(name);
    EXPECT_NE(why.find("refused"), std::string::npos) << name << ": " << why;
  }
  EXPECT_EQ(failed, refused);
  EXPECT_EQ(run.outcome.extracted, 2);
}

TEST(ZipExtractorTest, NameAtTheLengthLimitIsExtracted) {
  TempDir dir;
  const Report run = Extract(kZips + "longname_pyzip.zip", dir.dir_with_sep());
  EXPECT_TRUE(run.failures.empty());
  const std::string name = "vintaro/" + std::string(251, 'n') + ".txt";
  EXPECT_EQ(ReadFile(dir.file(name)), "long name\n");
}

TEST(ZipExtractorTest, SymbolicLinkEntryIsRefused) {
  TempDir dir;
  const Report run = Extract(kZips + "symlink_infozip.zip", dir.dir_with_sep());
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures.begin()->first, "vintaro/m_link");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "vintaro" / "m_link")));
  EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"vintaro/a.txt", "vintaro/z.txt"}));
}

TEST(ZipExtractorTest, ItemsBlockedByWhatStandsThereFailAlone) {
  TempDir dir;
  // A file where the folder "vintaro/reports" should be, a folder where the
  // file "vintaro/readme.txt" should be.
  fs::create_directories(dir.path() / "vintaro" / "readme.txt");
  WriteFile(dir.file("vintaro/reports"), "not a folder");

  const Report run = Extract(kZips + "tree_pyzip.zip", dir.dir_with_sep());

  std::set<std::string> failed;
  for (const auto& [name, why] : run.failures) failed.insert(name);
  EXPECT_EQ(failed, (std::set<std::string>{"vintaro/readme.txt", "vintaro/reports/daily.rpt"}));
  EXPECT_EQ(ReadFile(dir.file("vintaro/reports")), "not a folder");
  EXPECT_TRUE(fs::is_directory(dir.path() / "vintaro" / "readme.txt"));
  EXPECT_EQ(ReadFile(dir.file("vintaro/vintaro.exe")), ReadFile(kZips + "tree/vintaro/vintaro.exe"));
}

TEST(ZipExtractorTest, MaskSelectsItems) {
  TempDir dir;
  const Report run = Extract(kZips + "tree_infozip.zip", dir.dir_with_sep(), "*.TXT");
  EXPECT_EQ(FilesBelow(dir.path()),
            (std::set<std::string>{"vintaro/readme.txt", "vintaro/help files/guide.txt"}));
  EXPECT_EQ(run.progress.size(), 2u);
  EXPECT_GT(run.outcome.skipped, 0);
}

TEST(MatchesMaskTest, Wildcards) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "vintaro/readme", true},  // Windows: "*.*" is every name
      {"*", "", true},
      {"*.txt", "a/b.TXT", true},
      {"*.txt", "a/b.txt.bak", false},
      {"vintaro/?.dat", "vintaro/x.dat", true},
      {"vintaro/?.dat", "vintaro/xy.dat", false},
      {"*a*b*c", "xxaxxbxxc", true},
      {"*a*b*c", "xxaxxcxxb", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.mask, c.name), c.match) << c.mask << " / " << c.name;
  }
}

TEST(ZipExtractorTest, OpeningAnArchiveItCannotReadRaises) {
  TempDir dir;
  fs::create_directories(dir.path() / "folder.zip");
  // overlap.zip: 500 directory entries sharing one entry's data.
  const std::string cases[] = {kZips + "missing.zip", kZips + "empty.zip", kZips + "notzip.zip",
                               kZips + "truncated.zip", dir.file("folder.zip"),
                               kZips + "overlap.zip"};
  for (const auto& path : cases) {
    ZipExtractor zip;
    try {
      zip.SetFileName(path);
      ADD_FAILURE() << "opened " << path;
    } catch (const QxError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_THROW(zip.ExtractFiles("*.*"), QxError) << path;
  }
}

// What the files of an archive take once unpacked, from the headers alone:
// the bomb's 256 MiB of zeros are known without inflating a byte.
TEST(ZipExtractorTest, UnpackedSizeAddsUpTheMatchingFiles) {
  std::uint64_t tree = 0;
  for (const auto& e : fs::recursive_directory_iterator(kZips + "tree")) {
    if (e.is_regular_file()) tree += e.file_size();
  }
  struct Case {
    const char* fixture;
    const char* mask;
    std::uint64_t size;
  } cases[] = {
      {"tree_infozip.zip", "*.*", tree},
      {"tree_pyzip.zip", "*.*", tree},
      {"tree_pyzip.zip", "*.exe", fs::file_size(kZips + "tree/vintaro/vintaro.exe")},
      {"bomb_zeros.zip", "*.*", 256ull * 1024 * 1024},
      {"many_files.zip", "*.*", 3000},
  };
  for (const auto& c : cases) {
    ZipExtractor zip;
    zip.SetFileName(kZips + c.fixture);
    EXPECT_EQ(zip.UnpackedSize(c.mask), c.size) << c.fixture << " " << c.mask;
  }
  EXPECT_THROW(ZipExtractor().UnpackedSize("*.*"), QxError);
}

TEST(ZipExtractorTest, BaseFolderMustExist) {
  TempDir dir;
  ZipExtractor zip;
  zip.SetFileName(kZips + "tree_infozip.zip");
  zip.SetBaseDirectory(PosPath(dir.file("no such folder")));
  EXPECT_THROW(zip.ExtractFiles("*.*"), QxError);
  zip.SetBaseDirectory(PosPath("relative"));
  EXPECT_THROW(zip.ExtractFiles("*.*"), QxError);
  EXPECT_FALSE(fs::exists(dir.path() / "no such folder"));
  EXPECT_FALSE(fs::exists("relative"));
}

// Whole: the directory is there and consistent, and, when asked, every
// entry reads back to its size and CRC. A cut transfer, overlapping entries
// or no archive at all fail either check; a flipped byte in an entry only
// the read-back.
TEST(WholeArchiveTest, OnlyAnArchiveThatReadsBackWholePasses) {
  const struct Case {
    const char* fixture;
    bool directory;
    bool every_entry;
  } cases[] = {
      {"tree_infozip.zip", true, true},     {"tree_pyzip.zip", true, true},
      {"zip64_pyzip.zip", true, true},      {"bomb_zeros.zip", true, true},
      {"empty.zip", false, false},          {"notzip.zip", false, false},
      {"truncated.zip", false, false},      {"corrupt_infozip.zip", true, false},
      {"corrupt_pyzip.zip", true, false},   {"overlap.zip", false, false},
      {"missing.zip", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeArchiveProblem(kZips + c.fixture, ArchiveCheck::kDirectory).empty(), c.directory)
        << c.fixture;
    int keep_alive = 0;
    const std::string why =
        WholeArchiveProblem(kZips + c.fixture, ArchiveCheck::kEveryEntry, [&] { ++keep_alive; });
    EXPECT_EQ(why.empty(), c.every_entry) << c.fixture << ": " << why;
  }
  // A cut at any point of a good archive is seen.
  TempDir dir;
  const std::string whole = ReadFile(kZips + "tree_pyzip.zip");
  for (const std::size_t keep : {whole.size() - 1, whole.size() - 22, whole.size() / 2, std::size_t{100}}) {
    WriteFile(dir.file("cut.zip"), whole.substr(0, keep));
    EXPECT_FALSE(WholeArchiveProblem(dir.file("cut.zip")).empty()) << keep;
  }
}

}  // namespace
}  // namespace qx
