// One table of settings-file cases run twice: through our portable IniFile
// and through the Windows profile functions (ProfileIni). Both must read the
// same values, raise the same errors and leave the same bytes on disk.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "core/qx_error.h"
#include "platform/profile_ini.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

enum class Kind { kReadString, kReadInteger, kReadBool, kWriteString, kWriteInteger, kWriteBool };

struct Op {
  Kind kind;
  std::string section;
  std::string key;
  std::string arg;  // the default (reads) or the value (writes); "1"/"0" for Booleans
  std::optional<std::string> expect = std::nullopt;  // where the rules fix the result
};

// How the resulting file is compared. Wine's profile functions rewrite the
// whole file from what they parsed (blank lines dropped, blanks around "="
// removed, line ends made CRLF) where Windows edits only the line it
// writes; for a file that is not already in that form only the values read
// back after the writes are compared.
enum class FileCheck { kBytes, kValues };

struct IniCase {
  const char* name;
  std::optional<std::string> initial;  // file content; nullopt: no file
  std::vector<Op> ops;
  FileCheck check = FileCheck::kBytes;
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

Op RS(std::string s, std::string k, std::string def, std::optional<std::string> expect = std::nullopt) {
  return {Kind::kReadString, std::move(s), std::move(k), std::move(def), std::move(expect)};
}
Op RI(std::string s, std::string k, int def, std::optional<std::string> expect = std::nullopt) {
  return {Kind::kReadInteger, std::move(s), std::move(k), std::to_string(def), std::move(expect)};
}
Op RB(std::string s, std::string k, bool def, std::optional<std::string> expect = std::nullopt) {
  return {Kind::kReadBool, std::move(s), std::move(k), def ? "1" : "0", std::move(expect)};
}
Op WS(std::string s, std::string k, std::string v) {
  return {Kind::kWriteString, std::move(s), std::move(k), std::move(v)};
}
Op WI(std::string s, std::string k, int v) {
  return {Kind::kWriteInteger, std::move(s), std::move(k), std::to_string(v)};
}
Op WB(std::string s, std::string k, bool v) {
  return {Kind::kWriteBool, std::move(s), std::move(k), v ? "1" : "0"};
}

const std::string kLong(3000, 'x');

std::string Utf16File(const std::string& ascii) {
  std::string out = "\xff\xfe";
  for (const char ch : ascii) {
    out += ch;
    out += '\0';
  }
  return out;
}

const std::vector<IniCase>& Cases() {
  static const std::vector<IniCase> cases = {
      {"no file gives every default", std::nullopt,
       {RS("vintaro", "path", "c:\\vintaro\\vintaro.exe", "c:\\vintaro\\vintaro.exe"),
        RB("vintaro", "data", false, "false"), RB("vintaro", "xfer", true, "true"),
        RI("vintaro", "n", 7, "7")}},
      {"first start writes path and data", std::nullopt,
       {WS("vintaro", "path", "c:\\vintaro\\vintaro.exe"), WB("vintaro", "data", false),
        RS("vintaro", "path", "", "c:\\vintaro\\vintaro.exe"), RB("vintaro", "data", true, "false")}},
      {"names match without regard to case", "[VinTaro]\r\nPATH=d:\\pos\\pos.exe\r\nData=1\r\n",
       {RS("vintaro", "path", "", "d:\\pos\\pos.exe"), RB("VINTARO", "data", false, "true"),
        WS("vintaro", "path", "e:\\new.exe"), WB("VINTARO", "DATA", false)}},
      {"blanks around names and values", "[ vintaro ]\r\n  path  =  c:\\a b\\c.exe  \r\n\tdata\t=\t1\t\r\n",
       {RS("vintaro", "path", "", "c:\\a b\\c.exe"), RB("vintaro", "data", false, "true")}},
      {"one pair of enclosing quotes is removed",
       "[s]\r\nd=\"quoted value\"\r\ns='single'\r\nu=\"unbalanced\r\ni=in\"side\"\r\n"
       "m=\"a\"b\"\r\nq=\"\r\n",
       {RS("s", "d", ""), RS("s", "s", ""), RS("s", "u", ""), RS("s", "i", ""), RS("s", "m", ""),
        RS("s", "q", "")}},
      {"an empty value is not a missing key", "[s]\r\ne=\r\n",
       {RS("s", "e", "def", ""), RI("s", "e", 5, "5"), RB("s", "e", true, "true")}},
      {"a line without = is no key", "[s]\r\nlonely\r\nk=v\r\n",
       {RS("s", "lonely", "def"), RS("s", "k", "")}},
      {"the first of duplicate keys and sections wins",
       "[s]\r\na=1\r\na=2\r\n[t]\r\nz=0\r\n[s]\r\na=9\r\nb=3\r\n",
       {RS("s", "a", ""), RS("s", "b", "def"), WS("s", "b", "4"), WS("s", "a", "5")}},
      {"text after the closing bracket and before the first section",
       "orphan=1\r\n[s] trailing words\r\nk=v\r\n",
       {RS("s", "k", ""), RS("s", "orphan", "def")}},
      {"value keeps = and ; and inner blanks", "[s]\r\nk=a=b ; not a comment  x\r\n;c=1\r\n",
       {RS("s", "k", ""), RS("s", "c", "def"), RS("s", ";c", "def")}},
      {"LF line ends and no final line end", "[s]\nk=v\n[t]\nz=1",
       {RS("s", "k", ""), RS("t", "z", ""), WS("t", "y", "2"), WS("s", "k", "w")},
       FileCheck::kValues},
      {"values are read up to 2047 characters", "[s]\r\nlong=" + kLong + "\r\n",
       {RS("s", "long", "")}},
      {"default text loses trailing blanks", "[s]\r\n",
       {RS("s", "missing", "abc  "), RS("s", "missing", "  abc"), RS("t", "missing", "x ")}},
      {"integers: decimal and hexadecimal, else the default",
       "[n]\r\ndec=42\r\nneg=-7\r\nplus=+5\r\ndollar=$1F\r\nhex=0x1F\r\nHEX=0X1f\r\nx0=0x0\r\n"
       "only0x=0x\r\nonlyd=$\r\ntail=12abc\r\nword=yes\r\nbig=2147483648\r\nmin=-2147483648\r\n"
       "wrap=$FFFFFFFF\r\nnine=$100000000\r\nspace=1 2\r\ntwo=2\r\nzero=0\r\nnegzero=-0\r\n",
       {RI("n", "dec", -1, "42"), RI("n", "neg", -1, "-7"), RI("n", "plus", -1, "5"),
        RI("n", "dollar", -1, "31"), RI("n", "hex", -1, "31"), RI("n", "HEX", -1),
        RB("n", "x0", true, "false"), RI("n", "only0x", -1), RI("n", "onlyd", -1),
        RI("n", "tail", -1), RB("n", "word", true, "true"), RB("n", "word", false, "false"),
        RI("n", "big", -1), RI("n", "min", -1, "-2147483648"), RI("n", "wrap", 0),
        RI("n", "nine", -1), RI("n", "space", -1), RB("n", "two", false, "true"),
        RB("n", "zero", true, "false"), RB("n", "negzero", true, "false")}},
      {"a new key goes to the end of its own section",
       "; settings\r\n[vintaro]\r\npath=c:\\x\r\n; note\r\n[other]\r\nk=v\r\n",
       {WS("vintaro", "data", "1"), WI("other", "n", -12), RS("vintaro", "data", "")}},
      {"a new section goes to the end of the file", "[a]\r\nk=v\r\n",
       {WS("b", "x", "1"), WB("c", "y", true)}},
      {"a new section after a file without final line end", "[a]\r\nk=v",
       {WS("b", "x", "1")}},
      {"a changed value replaces only its own line",
       "[vintaro]\r\npath=c:\\old\\pos.exe\r\ndata=0\r\nxfer=1\r\n",
       {WS("vintaro", "path", "d:\\new\\pos.exe"), WB("vintaro", "data", true),
        WB("vintaro", "xfer", false), RS("vintaro", "path", "")}},
      {"blank lines and padding around a changed key",
       "\r\n[vintaro]\r\n\r\n  path  =  c:\\old  \r\n\r\n[other]\r\nk = v\r\n\r\n",
       {WS("vintaro", "path", "d:\\new"), WS("other", "k2", "w"), RS("other", "k", "")},
       FileCheck::kValues},
      // A file that starts with a UTF-16 byte-order mark (Notepad's
      // "Unicode") is read and written in UTF-16, byte-order mark kept.
      {"a UTF-16 file as Notepad saves Unicode", Utf16File("[vintaro]\r\npath=d:\\pos.exe\r\n"),
       {RS("vintaro", "path", "def", "d:\\pos.exe"), WB("vintaro", "data", false)}},
      {"written blanks", "[s]\r\n",
       {WS("s", "pad", "  padded  "), WS("s", "empty", ""), RS("s", "pad", ""), RS("s", "empty", "d")},
       FileCheck::kValues},
  };
  return cases;
}

// Where the profile functions and IniFile part today. Kept runnable
// (--gtest_also_run_disabled_tests) so a fix can be checked against them.
const std::vector<IniCase>& KnownDisagreements() {
  static const std::vector<IniCase> cases = {
      // The profile functions keep text in the ANSI code page (Windows-1252
      // here; '?' for what it cannot hold); IniFile keeps UTF-8, so each
      // misreads the other's file.
      {"non-ASCII text", std::nullopt,
       {WS("vintaro", "path", "c:\\caf\xc3\xa9\\pos.exe"), RS("vintaro", "path", "")}},
      {"non-ASCII text written by the other side", "[vintaro]\r\npath=c:\\caf\xe9\\pos.exe\r\n",
       {RS("vintaro", "path", "")}},
      // A line "=value" is a key with an empty name to the profile functions.
      {"an empty key name", "[s]\r\n=v\r\n", {RS("s", "", "def")}},
  };
  return cases;
}

struct Outcome {
  std::vector<std::string> results;  // one per operation
  std::optional<std::string> file;   // bytes on disk afterwards
};

std::optional<std::string> ReadBytes(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) return std::nullopt;
  return test::ReadFile(p.string());
}

template <typename Ini>
Outcome RunCase(const IniCase& c, const std::filesystem::path& file) {
  if (c.initial) test::WriteFile(file.string(), *c.initial);
  Ini ini(file.string());
  Outcome out;
  for (const Op& op : c.ops) {
    try {
      switch (op.kind) {
        case Kind::kReadString:
          out.results.push_back(ini.ReadString(op.section, op.key, op.arg));
          break;
        case Kind::kReadInteger:
          out.results.push_back(std::to_string(ini.ReadInteger(op.section, op.key, std::stoi(op.arg))));
          break;
        case Kind::kReadBool:
          out.results.push_back(ini.ReadBool(op.section, op.key, op.arg == "1") ? "true" : "false");
          break;
        case Kind::kWriteString:
          ini.WriteString(op.section, op.key, op.arg);
          out.results.push_back("written");
          break;
        case Kind::kWriteInteger:
          ini.WriteInteger(op.section, op.key, std::stoi(op.arg));
          out.results.push_back("written");
          break;
        case Kind::kWriteBool:
          ini.WriteBool(op.section, op.key, op.arg == "1");
          out.results.push_back("written");
          break;
      }
    } catch (const QxError& e) {
      // The path differs between the two runs; the rest of the text must not.
      std::string text = e.what();
      if (const auto at = text.find(file.string()); at != std::string::npos) {
        text.replace(at, file.string().size(), "<path>");
      }
      out.results.push_back("error: " + text);
    }
  }
  out.file = ReadBytes(file);
  return out;
}

// Every key a case names, read back through the profile functions.
std::vector<std::string> ValuesOnDisk(const IniCase& c, const std::filesystem::path& file) {
  platform::ProfileIni ini(file.string());
  std::vector<std::string> values;
  for (const Op& op : c.ops) {
    values.push_back("[" + op.section + "] " + op.key + " = " + ini.ReadString(op.section, op.key, "<none>"));
  }
  return values;
}

std::string Shown(const std::optional<std::string>& bytes) {
  if (!bytes) return "<no file>";
  std::string s;
  for (const char ch : *bytes) {
    if (ch == '\r') s += "\\r";
    else if (ch == '\n') s += "\\n\n";
    else s += ch;
  }
  return s;
}

class IniAgreementTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniAgreementTest, PortableIniFileDoesWhatTheProfileFunctionsDo) {
  const IniCase& c = GetParam();
  SCOPED_TRACE(c.name);
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "portable");
  std::filesystem::create_directory(dir.path() / "windows");
  const auto portable_file = dir.path() / "portable" / "qx_update.ini";
  const auto windows_file = dir.path() / "windows" / "qx_update.ini";

  const Outcome portable = RunCase<IniFile>(c, portable_file);
  const Outcome windows = RunCase<platform::ProfileIni>(c, windows_file);

  ASSERT_EQ(portable.results.size(), c.ops.size());
  ASSERT_EQ(windows.results.size(), c.ops.size());
  for (std::size_t i = 0; i < c.ops.size(); ++i) {
    const Op& op = c.ops[i];
    const std::string what = "operation " + std::to_string(i) + " on [" + op.section + "] " + op.key;
    EXPECT_EQ(portable.results[i], windows.results[i]) << what;
    if (op.expect) EXPECT_EQ(windows.results[i], *op.expect) << what << " (Windows)";
  }
  if (c.check == FileCheck::kBytes) {
    EXPECT_EQ(Shown(portable.file), Shown(windows.file));
  } else {
    EXPECT_EQ(portable.file.has_value(), windows.file.has_value());
    EXPECT_EQ(ValuesOnDisk(c, portable_file), ValuesOnDisk(c, windows_file));
  }
}

std::string CaseName(const ::testing::TestParamInfo<IniCase>& info) {
  std::string name;
  for (const char ch : std::string(info.param.name)) {
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, IniAgreementTest, ::testing::ValuesIn(Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(DISABLED_KnownDisagreements, IniAgreementTest,
                         ::testing::ValuesIn(KnownDisagreements()), CaseName);

// A write that cannot reach the disk raises the same error both ways, and
// neither leaves anything behind.
TEST(IniAgreementWriteFailure, MissingFolderRaisesUnableToWrite) {
  test::TempDir dir;
  const std::string path = (dir.path() / "no such folder" / "qx_update.ini").string();
  IniFile portable(path);
  platform::ProfileIni windows(path);
  std::string portable_error, windows_error;
  try { portable.WriteBool("vintaro", "data", false); } catch (const QxError& e) { portable_error = e.what(); }
  try { windows.WriteBool("vintaro", "data", false); } catch (const QxError& e) { windows_error = e.what(); }
  EXPECT_EQ(windows_error, "Unable to write to " + path);
  EXPECT_EQ(portable_error, windows_error);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no such folder"));
}

// Both sides open a settings file in a folder whose name is not ASCII, as a
// store's Windows user folder may be.
TEST(IniAgreementPaths, FolderWithNonAsciiName) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.path() / L"Caf\u00e9 \u65e5\u672c";
  std::filesystem::create_directory(folder);
  const std::u8string u8 = (folder / "qx_update.ini").u8string();
  const std::string path(u8.begin(), u8.end());
  IniFile portable(path);
  portable.WriteString("vintaro", "path", "c:\\pos\\pos.exe");
  platform::ProfileIni windows(path);
  EXPECT_EQ(windows.ReadString("vintaro", "path", "<none>"), "c:\\pos\\pos.exe");
  windows.WriteBool("vintaro", "data", true);
  EXPECT_TRUE(portable.ReadBool("vintaro", "data", false));
}

}  // namespace
}  // namespace qx
#endif  // _WIN32
