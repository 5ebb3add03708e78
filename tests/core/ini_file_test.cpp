/*
 * Tests IniFile against the results of the profile functions. Read cases are each written to their
 * own temporary file and read through ReadString, ReadInteger or ReadBool, and the file must be
 * unchanged afterwards. Other read tests show that one load serves a run of reads, that a change
 * by another writer is seen at once, and that a file over kIniFileSizeLimit is read only from its
 * start. Write cases compare exact bytes after a series of writes. Further tests cover UTF-16
 * files, symlinks, kept permissions, and failures that raise QxError with "Unable to write to "
 * plus the path while leaving every file as it was.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/qx_error.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Line ends made visible, so a failed comparison shows where they differ.
std::string Shown(const std::string& bytes) {
  std::string s;
  for (const char ch : bytes) {
    // CR shows as \r and LF as \n plus a real line break, so a failed comparison lists one file
    // line per row and a CRLF reads as \r\n.
    if (ch == '\r') s += "\\r";
    else if (ch == '\n') s += "\\n\n";
    else s += ch;
  }
  return s;
}

// Sorted because directory_iterator gives no fixed order, which lets tests compare whole listings.
std::vector<std::string> FolderListing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One WriteString call; the write tests also use it to check what reads back.
struct Write {
  std::string section, key, value;
};

// ---------------------------------------------------------------------------
// Reading

enum class Read { kString, kInteger, kBool };

struct ReadCase {
  const char* what;
  std::optional<std::string> file;  // nullopt: no file at all
  // Selects the reader: for kInteger def goes through std::stoi, and for kBool only "1" gives a
  // true default.
  Read kind;
  std::string section;
  std::string key;
  std::string def;       // text, decimal integer, or "1"/"0"
  std::string expected;  // text, decimal integer, or "true"/"false"
};

// Longer than the 2047-character cap the length cases expect, so the cut is visible.
const std::string kLong(3000, 'x');
// CRLF settings in a single section, shared by the name cases and the single-load test.
const std::string kVintaro = "[vintaro]\r\npath=d:\\pos\\pos.exe\r\ndata=1\r\nxfer=0\r\n";

// Puts value under key v in section n, e.g. Ints("42") gives "[n]\r\nv=42\r\n".
std::string Ints(const std::string& value) { return "[n]\r\nv=" + value + "\r\n"; }

// Built once on first call and returned by reference. The string cases expect case-insensitive,
// trimmed names, the first matching section and key to win, and an outer matching quote pair to be
// removed. Values are cut to 2047 UTF-16 units: 2046 x's plus e-acute (one unit) fill the cap and
// drop the z, while 2046 x's plus a four-byte emoji (two units) would make 2048, so the whole pair
// goes.
const std::vector<ReadCase>& ReadCases() {
  // The integer cases expect decimal with an optional sign, or hex after $ or 0x in 32 bits:
  // $FFFFFFFF wraps to -1, while $100000000 has nine significant digits and gives the default, as
  // do any stray characters. ReadBool is true for any nonzero integer and falls back to the
  // default when the text is no integer.
  static const std::vector<ReadCase> cases = {
      // Names
      {"exact names", kVintaro, Read::kString, "vintaro", "path", "def", "d:\\pos\\pos.exe"},
      {"section and key in other case", kVintaro, Read::kString, "VinTaro", "PATH", "def", "d:\\pos\\pos.exe"},
      {"file spelled in other case", "[VINTARO]\r\nPath=x\r\n", Read::kString, "vintaro", "path", "def", "x"},
      {"asked names with blanks", kVintaro, Read::kString, " vintaro ", "\tpath ", "def", "d:\\pos\\pos.exe"},
      {"blanks around names and value", "[ vintaro ]\r\n  path  =  c:\\a b\\c.exe  \r\n", Read::kString,
       "vintaro", "path", "def", "c:\\a b\\c.exe"},
      {"tabs around names and value", "\t[vintaro]\t\r\n\tpath\t=\tv\t\r\n", Read::kString, "vintaro",
       "path", "def", "v"},
      {"text after the closing bracket", "[s] trailing words\r\nk=v\r\n", Read::kString, "s", "k", "d", "v"},
      {"section name up to the last bracket", "[a]b]\r\nk=v\r\n", Read::kString, "a]b", "k", "d", "v"},
      {"other section does not match", kVintaro, Read::kString, "vintar", "path", "def", "def"},
      {"key of another section", "[a]\r\nk=v\r\n[b]\r\n", Read::kString, "b", "k", "def", "def"},
      {"key before any section", "orphan=1\r\n[s]\r\n", Read::kString, "s", "orphan", "def", "def"},
      {"empty section header", "[]\r\nk=v\r\n", Read::kString, "", "k", "def", "def"},
      {"empty key asked", "[s]\r\n=v\r\n", Read::kString, "s", "", "def", "def"},
      // First match wins
      {"first of duplicate keys", "[s]\r\na=1\r\na=2\r\n", Read::kString, "s", "a", "d", "1"},
      {"first of duplicate sections", "[s]\r\na=1\r\n[t]\r\n[s]\r\na=9\r\nb=3\r\n", Read::kString, "s", "a",
       "d", "1"},
      {"key only in a later duplicate section", "[s]\r\na=1\r\n[t]\r\n[s]\r\nb=3\r\n", Read::kString, "s",
       "b", "d", "d"},
      // Lines that are no keys
      {"comment line", "[s]\r\n;path=c:\\x\r\n", Read::kString, "s", "path", "def", "def"},
      {"comment between keys", "[s]\r\n; note\r\npath=c:\\x\r\n", Read::kString, "s", "path", "d", "c:\\x"},
      {"line without =", "[s]\r\nlonely\r\nk=v\r\n", Read::kString, "s", "lonely", "def", "def"},
      {"line without = does not hide the key", "[s]\r\nk\r\nk=v\r\n", Read::kString, "s", "k", "d", "v"},
      {"value keeps = and ;", "[s]\r\nk=a=b ; not a comment  x\r\n", Read::kString, "s", "k", "d",
       "a=b ; not a comment  x"},
      {"empty value is not a missing key", "[s]\r\ne=\r\n", Read::kString, "s", "e", "def", ""},
      {"unclosed bracket is a key line", "[s]\r\n[x=1\r\n", Read::kString, "s", "[x", "d", "1"},
      // Quotes
      {"double quotes removed", "[s]\r\nk=\"quoted value\"\r\n", Read::kString, "s", "k", "d", "quoted value"},
      {"single quotes removed", "[s]\r\nk='single'\r\n", Read::kString, "s", "k", "d", "single"},
      {"blanks inside quotes kept", "[s]\r\nk=\"  in  \"\r\n", Read::kString, "s", "k", "d", "  in  "},
      {"unbalanced quote kept", "[s]\r\nk=\"unbalanced\r\n", Read::kString, "s", "k", "d", "\"unbalanced"},
      {"mixed quotes kept", "[s]\r\nk=\"mixed'\r\n", Read::kString, "s", "k", "d", "\"mixed'"},
      {"inner quotes kept", "[s]\r\nk=in\"side\"\r\n", Read::kString, "s", "k", "d", "in\"side\""},
      {"only the outer pair goes", "[s]\r\nk=\"a\"b\"\r\n", Read::kString, "s", "k", "d", "a\"b"},
      {"a lone quote stays", "[s]\r\nk=\"\r\n", Read::kString, "s", "k", "d", "\""},
      {"two quotes give empty text", "[s]\r\nk=\"\"\r\n", Read::kString, "s", "k", "d", ""},
      // Length
      {"3000 characters read as 2047", "[s]\r\nk=" + kLong + "\r\n", Read::kString, "s", "k", "d",
       std::string(2047, 'x')},
      {"2047 characters read whole", "[s]\r\nk=" + std::string(2047, 'y') + "\r\n", Read::kString, "s", "k",
       "d", std::string(2047, 'y')},
      {"quoted 3000 characters lose the opening quote", "[s]\r\nk=\"" + kLong + "\"\r\n", Read::kString, "s",
       "k", "d", std::string(2047, 'x')},
      {"limit counts UTF-16 units: e-acute is one", "[s]\r\nk=" + std::string(2046, 'x') + "\xC3\xA9z\r\n",
       Read::kString, "s", "k", "d", std::string(2046, 'x') + "\xC3\xA9"},
      {"limit never splits a surrogate pair", "[s]\r\nk=" + std::string(2046, 'x') + "\xF0\x9F\x98\x80\r\n",
       Read::kString, "s", "k", "d", std::string(2046, 'x')},
      {"value ends at a NUL", "[s]\r\nk=ab\0cd\r\n"s, Read::kString, "s", "k", "d", "ab"},
      // File forms
      {"UTF-8 BOM before the first section", "\xEF\xBB\xBF[s]\r\nk=v\r\n", Read::kString, "s", "k", "d", "v"},
      {"LF line ends", "[a]\nk=1\n[s]\nk=v\n", Read::kString, "s", "k", "d", "v"},
      {"CR line ends", "[a]\rk=1\r[s]\rk=v\r", Read::kString, "s", "k", "d", "v"},
      {"no final line end", "[s]\r\nk=v", Read::kString, "s", "k", "d", "v"},
      {"mixed line ends", "[a]\r\nk=1\n[s]\rk=v\r\n", Read::kString, "s", "k", "d", "v"},
      {"empty file", "", Read::kString, "s", "k", "def", "def"},
      {"binary junk", "\0\xFF[\x01=\x02]\n="s, Read::kString, "s", "k", "def", "def"},
      {"no file", std::nullopt, Read::kString, "vintaro", "path", "c:\\vintaro\\vintaro.exe",
       "c:\\vintaro\\vintaro.exe"},
      // Defaults as the profile functions hand them back
      {"default loses trailing spaces", "[s]\r\n", Read::kString, "s", "k", "abc  ", "abc"},
      {"default keeps leading spaces", "[s]\r\n", Read::kString, "s", "k", "  abc", "  abc"},
      {"default loses its quotes", "[s]\r\n", Read::kString, "s", "k", "\"q\"", "q"},
      // Integers
      {"decimal", Ints("42"), Read::kInteger, "n", "v", "-1", "42"},
      {"negative decimal", Ints("-5"), Read::kInteger, "n", "v", "-1", "-5"},
      {"plus sign", Ints("+5"), Read::kInteger, "n", "v", "-1", "5"},
      {"leading zeros", Ints("007"), Read::kInteger, "n", "v", "-1", "7"},
      {"largest", Ints("2147483647"), Read::kInteger, "n", "v", "-1", "2147483647"},
      {"smallest", Ints("-2147483648"), Read::kInteger, "n", "v", "-1", "-2147483648"},
      {"one past the largest", Ints("2147483648"), Read::kInteger, "n", "v", "-1", "-1"},
      {"one past the smallest", Ints("-2147483649"), Read::kInteger, "n", "v", "-1", "-1"},
      {"dollar hexadecimal", Ints("$1F"), Read::kInteger, "n", "v", "-1", "31"},
      {"0x hexadecimal", Ints("0x1F"), Read::kInteger, "n", "v", "-1", "31"},
      {"0X hexadecimal", Ints("0X1f"), Read::kInteger, "n", "v", "-1", "31"},
      {"0x alone", Ints("0x"), Read::kInteger, "n", "v", "-1", "-1"},
      {"0X0", Ints("0X0"), Read::kInteger, "n", "v", "-1", "0"},
      {"dollar alone", Ints("$"), Read::kInteger, "n", "v", "-1", "-1"},
      {"negative dollar", Ints("-$10"), Read::kInteger, "n", "v", "0", "-16"},
      {"eight hex digits wrap", Ints("$FFFFFFFF"), Read::kInteger, "n", "v", "0", "-1"},
      {"high bit alone", Ints("0x80000000"), Read::kInteger, "n", "v", "0", "-2147483648"},
      {"nine significant hex digits", Ints("$100000000"), Read::kInteger, "n", "v", "-1", "-1"},
      {"leading hex zeros do not count", Ints("$000000001F"), Read::kInteger, "n", "v", "-1", "31"},
      {"sign after 0x", Ints("0x-5"), Read::kInteger, "n", "v", "-1", "-1"},
      {"0x after a sign", Ints("-0x1F"), Read::kInteger, "n", "v", "-1", "-1"},
      {"bare x", Ints("x1F"), Read::kInteger, "n", "v", "-1", "-1"},
      {"letters after digits", Ints("12abc"), Read::kInteger, "n", "v", "-1", "-1"},
      {"blank inside", Ints("1 2"), Read::kInteger, "n", "v", "-1", "-1"},
      {"quoted number", Ints("\"42\""), Read::kInteger, "n", "v", "-1", "42"},
      {"word", Ints("yes"), Read::kInteger, "n", "v", "-1", "-1"},
      {"empty value", Ints(""), Read::kInteger, "n", "v", "-1", "-1"},
      {"missing key", Ints("1"), Read::kInteger, "n", "other", "-1", "-1"},
      {"missing file", std::nullopt, Read::kInteger, "updates", "party_stop", "295", "295"},
      // Booleans
      {"2 is true", Ints("2"), Read::kBool, "n", "v", "0", "true"},
      {"-1 is true", Ints("-1"), Read::kBool, "n", "v", "0", "true"},
      {"0 is false", Ints("0"), Read::kBool, "n", "v", "1", "false"},
      {"0x0 is false", Ints("0x0"), Read::kBool, "n", "v", "1", "false"},
      {"yes gives the default true", Ints("yes"), Read::kBool, "n", "v", "1", "true"},
      {"yes gives the default false", Ints("yes"), Read::kBool, "n", "v", "0", "false"},
      {"empty gives the default", Ints(""), Read::kBool, "n", "v", "1", "true"},
      {"missing gives the default", Ints("1"), Read::kBool, "n", "x", "1", "true"},
  };
  return cases;
}

TEST(IniFileReadTest, ValuesAsTheProfileFunctionsReturnThem) {
  test::TempDir dir;
  int n = 0;
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    // A fresh file per case, so no case sees another's content.
    const std::string path = dir.file("case" + std::to_string(n++) + ".ini");
    if (c.file) test::WriteFile(path, *c.file);
    // Made const: every read must work on a const object.
    const IniFile ini(path);
    std::string got;
    switch (c.kind) {
      case Read::kString: got = ini.ReadString(c.section, c.key, c.def); break;
      // Integer results are compared as decimal text so all kinds share one expected column.
      case Read::kInteger: got = std::to_string(ini.ReadInteger(c.section, c.key, std::stoi(c.def))); break;
      case Read::kBool: got = ini.ReadBool(c.section, c.key, c.def == "1") ? "true" : "false"; break;
    }
    EXPECT_EQ(got, c.expected);
    // Reading never creates or changes the file.
    if (c.file) EXPECT_EQ(test::ReadFile(path), *c.file);
    else EXPECT_FALSE(fs::exists(path));
  }
}

TEST(IniFileReadTest, UnreadablePlacesGiveTheDefault) {
  test::TempDir dir;
  // A folder named like a settings file, which cannot be read as one.
  fs::create_directory(dir.path() / "folder.ini");
  // A folder, a file under a missing folder and an empty path: every reader must return its
  // default for all three.
  for (const std::string& path : {dir.file("folder.ini"), dir.file("missing/qx_update.ini"), std::string()}) {
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("vintaro", "path", "def"), "def") << path;
    EXPECT_EQ(ini.ReadInteger("updates", "current", 7), 7) << path;
    EXPECT_TRUE(ini.ReadBool("vintaro", "xfer", true)) << path;
  }
}

#ifdef __linux__
// Bytes this process has read from files so far, as the kernel counts them.
std::uint64_t BytesReadByThisProcess() {
  // rchar counts bytes this process passed through read calls, so it grows with every load of the
  // file.
  std::ifstream io("/proc/self/io");
  std::string field;
  std::uint64_t value = 0;
  // The file holds "name: value" pairs, read here as word then number until rchar turns up.
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// A run of reads costs one read of the file, not one per key.
TEST(IniFileReadTest, ARunOfKeysReadsTheFileOnce) {
  test::TempDir dir;
  const std::string path = dir.file("qx_update.ini");
  // Each comment line is 204 bytes, and they grow the file to at least 512 KiB, far more than the
  // other reads add.
  const std::string padding = "; " + std::string(200, '-') + "\r\n";
  std::string content = kVintaro;
  while (content.size() < 512 * 1024) content += padding;
  test::WriteFile(path, content);
  // A file just written is read afresh each time (its time could hide a
  // change made within the same tick); a settings file is older than that.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));

  // The count starts after construction, so the lower bound below requires the file to be loaded
  // by the calls.
  const IniFile ini(path);
  const std::uint64_t before = BytesReadByThisProcess();
  EXPECT_EQ(ini.ReadString("vintaro", "path", ""), "d:\\pos\\pos.exe");
  EXPECT_TRUE(ini.ReadBool("vintaro", "data", false));
  EXPECT_FALSE(ini.ReadBool("vintaro", "xfer", true));
  EXPECT_EQ(ini.ReadInteger("updates", "current", 7), 7);
  const std::uint64_t read = BytesReadByThisProcess() - before;
  // At least one full load but fewer than two: the four calls, including one for a missing
  // section, share a single load.
  EXPECT_GE(read, content.size());
  EXPECT_LT(read, 2 * content.size());
}
#endif

// The kept copy never hides a change: whoever changed the file, the next
// read of an object made before sees it.
TEST(IniFileReadTest, AChangeByAnotherWriterIsSeenAtOnce) {
  test::TempDir dir;
  const std::string path = dir.file("qx_update.ini");
  test::WriteFile(path, "[vintaro]\r\ndata=1\r\n");
  const IniFile reader(path);
  ASSERT_TRUE(reader.ReadBool("vintaro", "data", false));

  // data=1 becomes data=0, so the file keeps its size and its length alone cannot show the change.
  IniFile(path).WriteBool("vintaro", "data", false);  // another object, same size
  EXPECT_FALSE(reader.ReadBool("vintaro", "data", true));

  // Again the same byte count, now written without IniFile.
  test::WriteFile(path, "[vintaro]\r\ndata=7\r\n");  // rewritten in place, same size
  EXPECT_EQ(reader.ReadInteger("vintaro", "data", -1), 7);

  fs::remove(path);
  // Once the file is gone the reader must fall back to the default rather than keep what it read
  // before.
  EXPECT_EQ(reader.ReadInteger("vintaro", "data", -1), -1);
  test::WriteFile(path, "[vintaro]\r\ndata=3\r\n");
  EXPECT_EQ(reader.ReadInteger("vintaro", "data", -1), 3);
}

// A settings file far larger than any this program writes (grown by junk
// appended to it, say): the settings are read from its first part, a write
// of what it already holds passes, and a write that would change it raises
// the usual error without touching a byte of it.
TEST(IniFileReadTest, AnOversizedFileIsReadFromItsStartAndNeverRewritten) {
  // The keys expected to be seen, placed before the junk.
  const std::string head = "[vintaro]\r\npath=d:\\pos\\pos.exe\r\ndata=1\r\n";
  const std::string junk_line = std::string(100, 'j') + "\r\n";
  struct Case {
    const char* what;
    std::string tail;  // after the junk that passes the limit
  };
  const Case cases[] = {
      {"junk only", ""},
      {"a section past the limit", "[updates]\r\ncurrent=300\r\n"},
      {"a key cut at the limit", "[vintaro]\r\nxfer=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string path = dir.file("qx_update.ini");
    std::string content = head;
    while (content.size() <= kIniFileSizeLimit) content += junk_line;
    content += c.tail;
    test::WriteFile(path, content);

    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("vintaro", "path", "def"), "d:\\pos\\pos.exe");
    EXPECT_TRUE(ini.ReadBool("vintaro", "data", false));
    // xfer appears only in the tail, so the default true must come back.
    EXPECT_TRUE(ini.ReadBool("vintaro", "xfer", true));            // past the limit: not seen
    EXPECT_EQ(ini.ReadInteger("updates", "current", 0), 0);
    // data is already 1, so this write changes nothing and must not raise.
    EXPECT_NO_THROW(ini.WriteBool("vintaro", "data", true));       // already so
    // Each of these would change the file: a different value, a key past the limit, a new section.
    for (const Write& w : {Write{"vintaro", "data", "0"}, Write{"vintaro", "xfer", "1"}, Write{"new", "k", "v"}}) {
      try {
        ini.WriteString(w.section, w.key, w.value);
        ADD_FAILURE() << "no error for " << w.key;
      } catch (const QxError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
      }
    }
    // Compared with == so a failure does not print the whole oversized file.
    EXPECT_TRUE(test::ReadFile(path) == content);
    // A failed write must leave no temporary or extra file beside the settings file.
    EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"qx_update.ini"});
  }
}

// ---------------------------------------------------------------------------
// Writing

struct WriteCase {
  const char* what;
  std::optional<std::string> before;  // nullopt: no file
  std::vector<Write> writes;
  // The exact bytes expected after all writes, applied in order to one object.
  std::string after;
};

const std::vector<WriteCase>& WriteCases() {
  // The cases expect an existing key to be replaced in place by a bare key=value line, and a new
  // key to go after the last non-blank line of the first matching section, before any blank lines.
  // An unknown section is added at the end, after any trailing blank lines. The BOM, comments and
  // other lines stay as they are, names are matched trimmed and case-insensitively, and a comment
  // that looks like the key does not count as the key.
  static const std::vector<WriteCase> cases = {
      {"new file, CRLF", std::nullopt,
       {{"vintaro", "path", "c:\\vintaro\\vintaro.exe"}, {"vintaro", "data", "0"}},
       "[vintaro]\r\npath=c:\\vintaro\\vintaro.exe\r\ndata=0\r\n"},
      {"empty file", "", {{"s", "k", "v"}}, "[s]\r\nk=v\r\n"},
      {"new section at the end", "[a]\r\nk=v\r\n", {{"b", "x", "1"}, {"c", "y", "2"}},
       "[a]\r\nk=v\r\n[b]\r\nx=1\r\n[c]\r\ny=2\r\n"},
      {"new section after a last line without line end", "[a]\r\nk=v", {{"b", "x", "1"}},
       "[a]\r\nk=v\r\n[b]\r\nx=1\r\n"},
      {"new section after trailing blank lines", "[a]\r\nk=v\r\n\r\n", {{"b", "x", "1"}},
       "[a]\r\nk=v\r\n\r\n[b]\r\nx=1\r\n"},
      {"new key in a section in the middle",
       "; head\r\n[vintaro]\r\npath=c:\\x\r\n; note\r\n\r\n[other]\r\nk=v\r\n", {{"vintaro", "data", "1"}},
       "; head\r\n[vintaro]\r\npath=c:\\x\r\n; note\r\ndata=1\r\n\r\n[other]\r\nk=v\r\n"},
      {"new key in the last section", "[a]\r\nk=v\r\n\r\n[b]\r\nz=1\r\n\r\n\r\n", {{"B", "n", "-12"}},
       "[a]\r\nk=v\r\n\r\n[b]\r\nz=1\r\nn=-12\r\n\r\n\r\n"},
      {"new key in a section that has none", "[a]\r\n[b]\r\nz=1\r\n", {{"a", "k", "v"}},
       "[a]\r\nk=v\r\n[b]\r\nz=1\r\n"},
      {"new key after a header without line end", "[a]", {{"a", "k", "v"}}, "[a]\r\nk=v\r\n"},
      {"existing key spelled in other case", "[VinTaro]\r\nPATH=d:\\old.exe\r\nData=1\r\n",
       {{"vintaro", "path", "e:\\new.exe"}, {"VINTARO", "DATA", "0"}},
       "[VinTaro]\r\nPATH=e:\\new.exe\r\nData=0\r\n"},
      {"only the changed line, comments and padding elsewhere untouched",
       "; c1\r\n\r\n[s]\r\n  k = old  \r\n; c2\r\nother = x \r\nlonely\r\n[t]\r\nk=1\r\n",
       {{"s", "k", "new"}},
       "; c1\r\n\r\n[s]\r\nk=new\r\n; c2\r\nother = x \r\nlonely\r\n[t]\r\nk=1\r\n"},
      {"first of duplicate sections and keys", "[s]\r\na=1\r\na=2\r\n[t]\r\n[s]\r\nb=3\r\n",
       {{"s", "a", "5"}, {"s", "b", "4"}}, "[s]\r\na=5\r\na=2\r\nb=4\r\n[t]\r\n[s]\r\nb=3\r\n"},
      {"LF file stays LF", "[s]\nk=v\n", {{"s", "k2", "w"}, {"t", "z", "1"}, {"s", "k", "x"}},
       "[s]\nk=x\nk2=w\n[t]\nz=1\n"},
      {"CR file stays CR", "[s]\rk=v", {{"s", "k2", "w"}}, "[s]\rk=v\rk2=w\r"},
      {"added line ends like the line before it", "[s]\nk=v\r\n[t]\rz=1", {{"s", "n", "1"}, {"t", "y", "2"}},
       "[s]\nk=v\r\nn=1\r\n[t]\rz=1\ny=2\n"},
      {"lone CR before a blank LF line stays apart", "[s]\rk=v\r\n\n[t]\r", {{"s", "n", "1"}},
       "[s]\rk=v\r\nn=1\r\n\n[t]\r"},
      {"BOM kept", "\xEF\xBB\xBF[s]\r\nk=v\r\n", {{"s", "k", "w"}}, "\xEF\xBB\xBF[s]\r\nk=w\r\n"},
      {"BOM alone", "\xEF\xBB\xBF", {{"s", "k", "v"}}, "\xEF\xBB\xBF[s]\r\nk=v\r\n"},
      {"names given with blanks", "[s]\r\n", {{" s ", " k ", "v"}, {" t ", " k ", "w"}},
       "[s]\r\nk=v\r\n[t]\r\nk=w\r\n"},
      {"empty value", "[s]\r\nk=v\r\n", {{"s", "k", ""}}, "[s]\r\nk=\r\n"},
      {"comment that looks like the key", "[s]\r\n;k=old\r\n", {{"s", "k", "v"}}, "[s]\r\n;k=old\r\nk=v\r\n"},
  };
  return cases;
}

TEST(IniFileWriteTest, ChangesOnlyTheLineConcerned) {
  test::TempDir dir;
  int n = 0;
  for (const WriteCase& c : WriteCases()) {
    SCOPED_TRACE(c.what);
    // One file per case; cases with no file check that the first write creates it.
    const std::string path = dir.file("case" + std::to_string(n++) + ".ini");
    if (c.before) test::WriteFile(path, *c.before);
    IniFile ini(path);
    for (const Write& w : c.writes) ini.WriteString(w.section, w.key, w.value);
    // Both sides go through Shown so a mismatch points at the differing line end.
    EXPECT_EQ(Shown(test::ReadFile(path)), Shown(c.after));
    // What was written reads back at once through another object.
    for (const Write& w : c.writes) {
      // A new object, so the value must come from the file and not from anything the writing
      // object kept.
      EXPECT_EQ(IniFile(path).ReadString(w.section, w.key, "<none>"), w.value) << w.section << "/" << w.key;
    }
  }
  // Nothing but the case files is left in the folder.
  EXPECT_EQ(FolderListing(dir.path()).size(), WriteCases().size());
}

TEST(IniFileWriteTest, IntegersAndBooleansAsDecimalText) {
  test::TempDir dir;
  // The file does not exist yet; the first write creates it with CRLF line ends.
  IniFile ini(dir.file("qxversion.ini"));
  ini.WriteInteger("vintaro", "webver", 300);
  ini.WriteInteger("vintaro", "low", INT32_MIN);
  ini.WriteBool("vintaro", "on", true);
  ini.WriteBool("vintaro", "off", false);
  // INT32_MIN is written in full as decimal, true as 1 and false as 0, and the section header is
  // written only once.
  EXPECT_EQ(test::ReadFile(ini.path()),
            "[vintaro]\r\nwebver=300\r\nlow=-2147483648\r\non=1\r\noff=0\r\n");
  EXPECT_EQ(ini.ReadInteger("vintaro", "low", 0), INT32_MIN);
}

// A settings file saved as "Unicode" (UTF-16 with its byte-order mark) is
// read as such, and a write keeps it UTF-16 instead of mixing 8-bit lines in.
TEST(IniFileWriteTest, Utf16FileIsReadAndWrittenAsUtf16) {
  // Encodes each UTF-16 unit after the BOM FF FE (little-endian) or FE FF (big-endian); every
  // character used lies in one unit, so no surrogate pairs come up.
  const auto utf16 = [](const std::u16string& text, bool little_endian) {
    std::string out = little_endian ? "\xFF\xFE"s : "\xFE\xFF"s;
    for (char16_t u : text) {
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      out += little_endian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
  };
  // Both byte orders, each in its own folder.
  for (const bool le : {true, false}) {
    test::TempDir dir;
    const std::string path = dir.file("qx_update.ini");
    // Non-ASCII text in the comment checks that it survives the rewrite, and [Vintaro]/Path are
    // looked up in lower case.
    const std::u16string before = u"; caf\u00e9 \u20ac\r\n[Vintaro]\r\nPath=d:\\pos\\vintaro.exe\r\n\r\n[other]\r\nk=v\r\n";
    test::WriteFile(path, utf16(before, le));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("vintaro", "path", ""), "d:\\pos\\vintaro.exe") << le;
    ini.WriteBool("vintaro", "data", true);
    // data=1 goes after Path and before the blank line, in UTF-16 like the rest.
    const std::u16string after = u"; caf\u00e9 \u20ac\r\n[Vintaro]\r\nPath=d:\\pos\\vintaro.exe\r\ndata=1\r\n\r\n[other]\r\nk=v\r\n";
    EXPECT_EQ(test::ReadFile(path), utf16(after, le)) << le;
    EXPECT_TRUE(ini.ReadBool("vintaro", "data", false)) << le;
  }
}

#ifndef _WIN32
TEST(IniFileWriteTest, KeepsTheModeAndFollowsASymlink) {
  test::TempDir dir;
  const std::string target = dir.file("real.ini");
  test::WriteFile(target, "[s]\r\nk=v\r\n");
  // Mode 0640, checked after the write to show it is kept.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A relative target, resolved against the link's folder.
  fs::create_symlink("real.ini", dir.path() / "link.ini");

  // Written through the link; the link must stay a link and the target must get the change.
  IniFile(dir.file("link.ini")).WriteString("s", "k", "w");

  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
  EXPECT_EQ(test::ReadFile(target), "[s]\r\nk=w\r\n");
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // No temporary file left beside the two.
  EXPECT_EQ(FolderListing(dir.path()), (std::vector<std::string>{"link.ini", "real.ini"}));
}

TEST(IniFileWriteTest, SymlinkToAMissingFileCreatesTheTarget) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "sub");
  // The link dangles until the write creates sub/real.ini.
  fs::create_symlink("sub/real.ini", dir.path() / "link.ini");
  IniFile(dir.file("link.ini")).WriteBool("s", "k", true);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
  EXPECT_EQ(test::ReadFile(dir.file("sub/real.ini")), "[s]\r\nk=1\r\n");
}
#endif

// A write that cannot reach the disk raises the operator's text and leaves
// what was there.
TEST(IniFileWriteTest, FailuresRaiseUnableToWriteAndChangeNothing) {
  test::TempDir dir;
  const std::string content = "; keep\r\n[vintaro]\r\ndata=1\r\n";
  struct Case {
    const char* what;
    std::string path;
    std::string section, key, value;
  };
  const std::string read_only = dir.file("read_only.ini");
  test::WriteFile(read_only, content);
  // Mode 0444, so every write must fail, even one that would leave the value as it is.
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string plain = dir.file("plain.ini");
  test::WriteFile(plain, content);
  fs::create_directory(dir.path() / "folder.ini");

  // The last five cases expect names or values that would break the line format to be refused
  // before anything is written: a line break in the value, which would add a section, a line feed
  // or = in the key, a key of blanks that trims to nothing, and an empty section.
  const Case cases[] = {
      {"read-only file", read_only, "vintaro", "data", "0"},
      {"read-only file, same value", read_only, "vintaro", "data", "1"},
      {"missing folder", dir.file("no such folder/qx_update.ini"), "vintaro", "data", "0"},
      {"path is a folder", dir.file("folder.ini"), "vintaro", "data", "0"},
      {"line break in the value", plain, "vintaro", "path", "c:\\x\r\n[evil]\r\nk=1"},
      {"line feed in the key", plain, "vintaro", "da\nta", "1"},
      {"= in the key", plain, "vintaro", "a=b", "1"},
      {"empty key", plain, "vintaro", " ", "1"},
      {"empty section", plain, "", "data", "1"},
  };
  // Taken before any write, so any stray file or folder a failure creates shows up below.
  const auto before = FolderListing(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IniFile ini(c.path);
    try {
      ini.WriteString(c.section, c.key, c.value);
      ADD_FAILURE() << "no error raised";
    } catch (const QxError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + c.path);
    }
  }
  EXPECT_EQ(test::ReadFile(read_only), content);
  EXPECT_EQ(test::ReadFile(plain), content);
  // The missing folder must not be created on the way to a write.
  EXPECT_FALSE(fs::exists(dir.path() / "no such folder"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder.ini"));
  EXPECT_EQ(FolderListing(dir.path()), before);
}

}  // namespace
}  // namespace qx
