// ReadVersionManifest on manifests as the server may serve them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/qx_error.h"
#include "support/temp_dir.h"
#include "update/version_manifest.h"

namespace qx {
namespace {

// Each case starts from party_stop 1 and web_version 2. The expectations therefore show that a
// missing or unreadable value is replaced by its default (295 for party_stop, 0 for current) and
// not left as it was. web_archive is always "version" plus the web version plus ".zip", even for 0
// or a negative number.
TEST(VersionManifest, ReadsCurrentAndPartyStopWithTheirDefaults) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file at all
    int party_stop;
    int web_version;
    const char* web_archive;
  };
  // Section and key names match without regard to case, CRLF is accepted, keys of other sections
  // are ignored, and "$" or "0x" read as hexadecimal. Decimal values beyond a signed 32-bit int
  // fall back to the default, yet $80000000 wraps to -2147483648.
  const Case cases[] = {
      {"both keys", "[updates]\ncurrent=300\nparty_stop=296\n", 296, 300, "version300.zip"},
      {"CRLF and other sections", "[other]\r\ncurrent=1\r\n[Updates]\r\nCURRENT=301\r\n", 295, 301,
       "version301.zip"},
      {"no current", "[updates]\nparty_stop=297\n", 297, 0, "version0.zip"},
      {"not numbers", "[updates]\ncurrent=3.0.0\nparty_stop=abc\n", 295, 0, "version0.zip"},
      {"hexadecimal", "[updates]\ncurrent=$12C\nparty_stop=0x128\n", 296, 300, "version300.zip"},
      {"empty values", "[updates]\ncurrent=\nparty_stop=\n", 295, 0, "version0.zip"},
      {"negative", "[updates]\ncurrent=-5\n", 295, -5, "version-5.zip"},
      {"beyond 32 bits", "[updates]\ncurrent=99999999999\n", 295, 0, "version0.zip"},
      {"largest", "[updates]\ncurrent=2147483647\nparty_stop=-2147483648\n", -2147483647 - 1,
       2147483647, "version2147483647.zip"},
      {"one past the largest", "[updates]\ncurrent=2147483648\n", 295, 0, "version0.zip"},
      {"hexadecimal wraps", "[updates]\ncurrent=$80000000\n", 295, -2147483647 - 1,
       "version-2147483648.zip"},
      {"no section", "current=300\n", 295, 0, "version0.zip"},
      {"binary junk", "\x01\x02\xff[updates\n=\n", 295, 0, "version0.zip"},
      {"no file", nullptr, 295, 0, "version0.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // With content null no version.ini is written, and the read of the missing file still sets the
    // defaults.
    if (c.content != nullptr) test::WriteFile(dir.file("version.ini"), c.content);
    AppState state;
    state.shared.app_dir = dir.dir_with_sep();
    state.update.party_stop = 1;
    state.update.web_version = 2;
    ReadVersionManifest(state);
    EXPECT_EQ(state.update.party_stop, c.party_stop);
    EXPECT_EQ(state.update.web_version, c.web_version);
    EXPECT_EQ(state.update.web_archive, c.web_archive);
  }
}

// A manifest is a few lines. One past the limit is refused as unusable,
// from a file or from bytes, and changes nothing; one at the limit is read.
TEST(VersionManifest, AFileBeyondTheSizeLimitIsRefusedAndChangesNothing) {
  const std::string good = "[updates]\r\ncurrent=300\r\nparty_stop=296\r\n";
  // Appends ';' until the text is exactly size bytes; the at-limit case shows both values stay
  // readable after padding.
  const auto padded = [&](std::size_t size) {
    std::string text = good;
    while (text.size() < size) text += ";";
    return text;
  };
  struct Case {
    const char* name;
    std::size_t size;
    bool refused;
    const char* shown_size;
  };
  const Case cases[] = {
      {"at the limit", kManifestSizeLimit, false, ""},
      {"one byte past the limit", kManifestSizeLimit + 1, true, "64 KB"},
      {"100 MB", std::size_t{100} << 20, true, "100 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // At most twice the limit is built in memory. For the 100 MB case, resize_file then extends
    // the file with zero bytes, so the refusal is tested without a 100 MB string.
    test::WriteFile(dir.file("version.ini"), padded(std::min(c.size, 2 * kManifestSizeLimit)));
    if (c.size > 2 * kManifestSizeLimit) std::filesystem::resize_file(dir.file("version.ini"), c.size);
    AppState state;
    state.shared.app_dir = dir.dir_with_sep();
    state.update.party_stop = 1;
    state.update.web_version = 2;
    // Known prior values, so the checks after a refusal show nothing was overwritten.
    state.update.web_archive = "version2.zip";
    if (!c.refused) {
      ReadVersionManifest(state);
      EXPECT_EQ(state.update.web_version, 300);
      // The byte-string parser keeps the same limit: text exactly kManifestSizeLimit long still
      // parses.
      EXPECT_EQ(ParseVersionManifest(padded(c.size)).party_stop, 296);
      continue;
    }
    const std::string expected = std::string("The update information from the server (version.ini) is ") +
                                 c.shown_size +
                                 ", far larger than it can be, so it was not used. Please try again later or "
                                 "call support.";
    try {
      ReadVersionManifest(state);
      ADD_FAILURE() << "no error";
    } catch (const QxError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(state.update.party_stop, 1);
    EXPECT_EQ(state.update.web_version, 2);
    EXPECT_EQ(state.update.web_archive, "version2.zip");
    // Bytes are checked only where the padded text could be built in full, up to twice the limit.
    if (c.size <= 2 * kManifestSizeLimit) {
      EXPECT_THROW(ParseVersionManifest(padded(c.size)), QxError);
    }
  }
}

}  // namespace
}  // namespace qx
