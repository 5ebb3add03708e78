/*
 * Checks ConfineEntryPath against stored ZIP entry names: accepted names must split into the
 * expected parts with the right folder flag, and refused names must report failure with no parts.
 * Both tests loop over a table of names and tag each failing expectation with the name that caused
 * it.
 */
#include "install/archive_entry_path.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

// Joins the parts with '|' so a whole expected list compares as one string; no parts give "",
// which is what the root case "./" expects.
std::string Joined(const EntryPath& p) {
  std::string out;
  for (const auto& part : p.parts) out += (out.empty() ? "" : "|") + part;
  return out;
}

// One accepted name, the parts it should give joined as Joined writes them, and whether it names a
// folder.
struct SafeCase {
  const char* stored;
  const char* parts;  // joined with '|'
  bool is_directory;
};

TEST(ConfineEntryPathTest, KeepsNamesBelowTheRoot) {
  const SafeCase cases[] = {
      {"vintaro/vintaro.exe", "vintaro|vintaro.exe", false},
      {"vintaro\\reports\\daily.rpt", "vintaro|reports|daily.rpt", false},  // Windows zipper
      {"vintaro/data/", "vintaro|data", true},
      {"vintaro\\data\\", "vintaro|data", true},
      {"./vintaro//./readme.txt", "vintaro|readme.txt", false},
      {"vintaro/help files/guide.txt", "vintaro|help files|guide.txt", false},
      {".hidden", ".hidden", false},
      {"vintaro/..data", "vintaro|..data", false},    // dots inside a name are no climb
      {"vintaro/CONFIG.DBF", "vintaro|CONFIG.DBF", false},  // CON only as a whole stem
      {"vintaro/com10.txt", "vintaro|com10.txt", false},
      {"caf\xC3\xA9/men\xC3\xBC.txt", "caf\xC3\xA9|men\xC3\xBC.txt", false},
      {"./", "", true},  // the root itself: nothing to make
  };
  for (const auto& c : cases) {
    const EntryPath p = ConfineEntryPath(c.stored);
    // On failure, prints the reason the name was refused.
    EXPECT_TRUE(p.ok()) << c.stored << ": " << p.refused;
    EXPECT_EQ(Joined(p), c.parts) << c.stored;
    EXPECT_EQ(p.is_directory, c.is_directory) << c.stored;
  }
}

TEST(ConfineEntryPathTest, RefusesNamesThatCouldLeaveTheRoot) {
  using namespace std::string_literals;
  // The "s literal keeps the NUL in "vintaro/a\0/../../x" instead of ending the string at it.
  const std::string cases[] = {
      "",
      ".",
      "../x",
      "..",
      "vintaro/../../x",
      "vintaro/..",
      "..\\x",
      "vintaro\\..\\..\\x",
      "/etc/x",
      "\\x",
      "\\\\server\\share\\x",
      "c:/x",
      "c:\\x",
      "c:x",
      "vintaro/file.txt:stream",
      "vintaro/.. /x",   // Windows drops the trailing blank: ".."
      "vintaro/.../x",   // and trailing dots
      "vintaro/x.",
      "vintaro/NUL.txt",
      "vintaro/con",
      "vintaro/Com1.log",
      "LPT9",
      "CONOUT$",
      "vintaro/a\x01.txt",
      "vintaro/a\0/../../x"s,
      "vintaro/a|b",
      "vintaro/what?.txt",
      "vintaro/*.txt",
  };
  for (const auto& name : cases) {
    const EntryPath p = ConfineEntryPath(name);
    EXPECT_FALSE(p.ok()) << '"' << name << '"';
    // A refused name must not leave parts a caller could still use.
    EXPECT_TRUE(p.parts.empty()) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace qx
