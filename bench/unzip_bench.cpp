// Extracts one archive through ZipExtractor, for bench/unzip_bench.sh, which
// times it against Info-ZIP unzip in the same run; or, with --check, reads
// every entry back as the patch entries do before they use a copy (against
// `unzip -t`).
//   unzip_bench <archive> <folder>   (folder as the settings spell it: "c:\\" or a path here)
//   unzip_bench --check <archive>
#include <cstdio>
#include <exception>

#include <string>

#include "install/whole_archive.h"
#include "install/zip_extractor.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <archive> <folder>\n", argv[0]);
    return 2;
  }
  if (std::string(argv[1]) == "--check") {
    const std::string why = qx::WholeArchiveProblem(argv[2], qx::ArchiveCheck::kEveryEntry);
    if (!why.empty()) std::fprintf(stderr, "not whole: %s\n", why.c_str());
    return why.empty() ? 0 : 1;
  }
  try {
    qx::ZipExtractor zip;
    int failures = 0;
    zip.OnProcessItemFailure = [&](const std::string& item, const std::string& why) {
      std::fprintf(stderr, "failed: %s: %s\n", item.c_str(), why.c_str());
      ++failures;
    };
    zip.SetBaseDirectory(qx::PosPath(argv[2]));
    zip.SetFileName(argv[1]);
    const auto outcome = zip.ExtractFiles("*.*");
    std::printf("%d extracted, %d failed\n", outcome.extracted, outcome.failed);
    return failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
