// The project builds with every generator, not only the Ninja one the
// scripts use: a plain "cmake -S . -B b && cmake --build b" takes the
// Makefiles generator. Under it every step of a custom command first
// changes into the command's folder of the build tree, so a step that
// removes that folder breaks the next one (under Ninja the steps share one
// shell, and the fault never showed). The custom commands of a build are
// the fixture generators and a few steps of the layers; the fixtures are
// built here with the Makefiles generator, the layers left out so the test
// needs no third-party build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

int RunLogged(const std::string& command, const fs::path& log) {
  return std::system((command + " >" + Quoted(log.string()) + " 2>&1").c_str());
}

TEST(MakefilesGeneratorTest, TheFixtureStepsBuildUnderIt) {
  test::TempDir dir;
  const fs::path build = dir.path() / "b";
  const fs::path log = dir.path() / "log.txt";
  const std::string cmake = Quoted(QX_CMAKE_COMMAND);

  ASSERT_EQ(RunLogged(cmake + " -S " + Quoted(QX_SOURCE_DIR) + " -B " + Quoted(build.string()) +
                    " -G 'Unix Makefiles' -DQX_BUILD_UI=OFF -DQX_BUILD_NETWORK=OFF"
                    " -DQX_BUILD_INSTALL=OFF",
                log),
            0)
      << test::ReadFile(log.string());
  EXPECT_EQ(RunLogged(cmake + " --build " + Quoted(build.string()) + " --target qx_fixtures", log), 0)
      << test::ReadFile(log.string());
  EXPECT_TRUE(fs::exists(build / "tests" / "fixtures" / "dbf" / "manifest.tsv"));
}

}  // namespace
}  // namespace qx
