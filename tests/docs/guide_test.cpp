// The operator's guide against the utility: every text the guide quotes as
// the utility's own must be one the program can show, and the built PDF
// carries a title for the viewer's title bar.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qx {
namespace {

namespace fs = std::filesystem;

// Stands in a guide text for a value the utility fills in (a file name in
// italics, the version the guide is built for).
constexpr char kValue = '\x01';

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

// The guide's groff escapes in a quoted text, as the reader sees them.
std::string FromGroff(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\f[IB](.*?)\\f[PR])"), std::string(1, kValue));
  text = std::regex_replace(text, std::regex(R"(\\\*\[[A-Za-z]+\])"), std::string(1, kValue));
  text = std::regex_replace(text, std::regex(R"(\\\(rs)"), "\\");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\&)"), "");
  return Trim(text);
}

struct GuideText {
  std::string text;
  std::string where;  // how the guide shows it, for the failure message
};

// Texts in typographic quotes. Within one, " / " marks a line break of
// the utility's message.
void QuotedTexts(const std::string& source, std::vector<GuideText>& out) {
  std::string flat;
  for (const auto& line : Lines(source)) {
    if (StartsWith(line, ".\\\"")) continue;  // a comment
    flat += line + ' ';
  }
  static const std::regex quoted(R"(\\\(lq(.*?)\\\(rq)");
  for (std::sregex_iterator it(flat.begin(), flat.end(), quoted), end; it != end; ++it) {
    std::string text = std::regex_replace((*it)[1].str(), std::regex(" +"), " ");
    text = std::regex_replace(text, std::regex(" / "), "\n");
    out.push_back({FromGroff(text), "in quotes"});
  }
}

// Messages set apart between .MSG and .MSGE, one line of the guide per line.
void MessageBlocks(const std::string& source, std::vector<GuideText>& out) {
  std::string block;
  bool inside = false;
  for (const auto& line : Lines(source)) {
    if (line == ".MSG") {
      inside = true;
      block.clear();
    } else if (line == ".MSGE") {
      inside = false;
      out.push_back({FromGroff(block), "set apart"});
    } else if (inside) {
      block += (block.empty() ? "" : "\n") + line;
    }
  }
}

// The first column of each table: the utility's captions and messages.
// Within a text block, .br is a line break of the message and .sp
// separates two messages of one row; header rows end at .TH.
void TableFirstCells(const std::string& source, std::vector<GuideText>& out) {
  const auto lines = Lines(source);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!StartsWith(lines[i], ".TS")) continue;
    // Options end with ';', the format with '.'.
    ++i;
    if (i < lines.size() && lines[i].find(';') != std::string::npos) ++i;
    while (i < lines.size() && (lines[i].empty() || lines[i].back() != '.')) ++i;
    std::vector<GuideText> table;
    const auto skip_block = [&](const std::string& rest) {
      if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "T{") == 0) {
        while (++i < lines.size() && !StartsWith(lines[i], "T}")) {
        }
      }
    };
    for (++i; i < lines.size() && !StartsWith(lines[i], ".TE"); ++i) {
      const std::string& line = lines[i];
      if (line == ".TH") {
        table.clear();  // what came before was the header
        continue;
      }
      if (StartsWith(line, ".")) continue;
      if (StartsWith(line, "T{")) {
        std::vector<std::string> texts(1);
        while (++i < lines.size() && !StartsWith(lines[i], "T}")) {
          const std::string& l = lines[i];
          if (StartsWith(l, ".br")) {
            texts.back() += '\n';
          } else if (StartsWith(l, ".sp")) {
            texts.emplace_back();
          } else if (!StartsWith(l, ".")) {
            auto& t = texts.back();
            t += (t.empty() || t.back() == '\n' ? "" : " ") + l;
          }
        }
        for (const auto& t : texts) table.push_back({FromGroff(t), "in a table"});
        skip_block(lines[i]);
      } else {
        const auto bar = line.find('|');
        table.push_back({FromGroff(line.substr(0, bar)), "in a table"});
        skip_block(line);
      }
    }
    out.insert(out.end(), table.begin(), table.end());
  }
}

// The string literals of the program's sources, adjacent literals joined
// as the compiler joins them; \r and \n both read as a line break.
// Each literal also without its '&' (the mark of a keyboard shortcut).
std::vector<std::string> ProgramTexts(const fs::path& src) {
  std::vector<std::string> texts;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string code = ReadFile(entry.path());
    std::string current;
    bool open = false;  // a literal whose neighbour may still be joined
    for (std::size_t i = 0; i < code.size(); ++i) {
      const char c = code[i];
      if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
        i = code.find('\n', i);
        if (i == std::string::npos) break;
        continue;
      }
      if (c == '\'') {  // a character literal, possibly '"'
        const auto close = code.find('\'', i + (code[i + 1] == '\\' ? 3 : 2));
        if (close == std::string::npos) break;
        i = close;
        continue;
      }
      if (c == '"') {
        for (++i; i < code.size() && code[i] != '"'; ++i) {
          if (code[i] == '\\' && i + 1 < code.size()) {
            const char e = code[++i];
            current += (e == 'r' || e == 'n') ? '\n' : e;
          } else {
            current += code[i];
          }
        }
        open = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) continue;
      if (open) {
        texts.push_back(current);
        current.clear();
        open = false;
      }
    }
    if (open) texts.push_back(current);
  }
  const std::size_t n = texts.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::string plain = texts[i];
    std::erase(plain, '&');
    if (plain != texts[i]) texts.push_back(plain);
  }
  std::erase_if(texts, [](const std::string& t) { return Trim(t).size() < 2; });
  return texts;
}

// A value the guide shows where the program fills one in: a version
// number or a file name ("300", "295.", "vintaro/vintaro.exe").
std::size_t ValueLength(const std::string& text, std::size_t at) {
  if (text[at] == kValue) return 1;
  std::size_t end = at;
  bool marked = false;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                               std::string_view("_./\\:-").find(text[end]) != std::string::npos)) {
    marked = marked || std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '/';
    ++end;
  }
  return marked ? end - at : 0;
}

// True when the guide's text is the program's: one literal, or literals
// with values between them where the program puts a value after a text
// that ends in a space or '#' (or at a placeholder of the guide).
bool ShownByProgram(const std::string& text, const std::vector<std::string>& literals) {
  // reached[p]: 1 after a literal, 2 after a value.
  std::vector<int> reached(text.size() + 1, 0);
  const auto take_literals = [&](std::size_t at) {
    for (const auto& l : literals) {
      if (text.compare(at, l.size(), l) == 0) reached[at + l.size()] |= 1;
    }
  };
  take_literals(0);
  for (std::size_t at = 1; at <= text.size(); ++at) {
    if (at == text.size()) break;
    if (reached[at] & 1) {
      const char before = text[at - 1];
      if (text[at] == kValue || before == ' ' || before == '#') {
        if (const auto n = ValueLength(text, at)) reached[at + n] |= 2;
      }
    }
    if (reached[at] & 2) take_literals(at);
  }
  return reached[text.size()] != 0;
}

std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += " / ";
    else if (c == kValue) out += "<value>";
    else out += c;
  }
  return out;
}

const fs::path kGuide = fs::path(QX_SOURCE_DIR) / "docs/instructions/instructions.ms";

std::vector<GuideText> AllGuideTexts() {
  const std::string source = ReadFile(kGuide);
  std::vector<GuideText> texts;
  QuotedTexts(source, texts);
  MessageBlocks(source, texts);
  TableFirstCells(source, texts);
  return texts;
}

TEST(GuideTextsTest, TheReaderFindsTheTextsOfTheGuideInAllThreeForms) {
  // The extraction itself: a text from each form the guide uses.
  const auto texts = AllGuideTexts();
  const auto has = [&](const std::string& text) {
    for (const auto& t : texts) {
      if (t.text == text) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("Vintaro Updater"));                                   // in quotes
  EXPECT_TRUE(has("Download is complete\nApply the update now?"));       // set apart
  EXPECT_TRUE(has("Sorry , that is not the right code."));               // table cell
  EXPECT_TRUE(has("The patch option only applies to version 2.6.0 or higher."));  // 2nd of a cell
  EXPECT_TRUE(has(std::string("There was an error unpacking ") + kValue +
                  "\nPlease make sure ALL machine are out of Vintaro.\n"
                  "If they are all out then you will need to shut all machinedown except "
                  "this one. Then try again"));
  EXPECT_FALSE(has("Message"));  // a header row
}

TEST(GuideTextsTest, TheMatchAcceptsValuesOnlyWhereTheProgramPutsOne) {
  const std::vector<std::string> program = {"Patch available Ver #", "Unpacking ",
                                            "You are running the current version",
                                            "Local Liquor Version ", " Web Version "};
  struct Case {
    std::string text;
    bool shown;
  };
  const Case cases[] = {
      {"You are running the current version", true},
      {"Patch available Ver #300", true},
      {"Unpacking vintaro/vintaro.exe", true},
      {std::string("Unpacking ") + kValue, true},
      {"Local Liquor Version 296 Web Version 300", true},
      {"You are running the current versions", false},
      {"You are running the current version now", false},
      {"Patch available Ver #", true},
      {"Patch available Version 300", false},
      {"Unpacking the files", false},
      {"You are running a current version", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownByProgram(c.text, program), c.shown) << Shown(c.text);
  }
}

TEST(GuideTextsTest, EveryTextTheGuideQuotesIsOneTheUtilityShows) {
  const auto literals = ProgramTexts(fs::path(QX_SOURCE_DIR) / "src");
  const auto texts = AllGuideTexts();
  ASSERT_FALSE(texts.empty()) << kGuide;
  for (const auto& t : texts) {
    EXPECT_TRUE(ShownByProgram(t.text, literals))
        << "the guide quotes (" << t.where << ") \"" << Shown(t.text)
        << "\", which the utility never shows";
  }
}

TEST(GuideDocumentTest, ThePdfCarriesItsTitle) {
  const fs::path pdf = fs::path(QX_BINARY_DIR) / "bin/instructions.pdf";
  const std::string bytes = ReadFile(pdf);
  ASSERT_TRUE(StartsWith(bytes, "%PDF-")) << pdf;
  // The document information's title, a literal string.
  const auto key = bytes.find("/Title (");
  ASSERT_NE(key, std::string::npos) << pdf << " has no title";
  const auto from = key + 8;
  const std::string title = bytes.substr(from, bytes.find(')', from) - from);
  EXPECT_NE(title.find("QX Update"), std::string::npos) << title;
}

}  // namespace
}  // namespace qx
