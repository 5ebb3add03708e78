// The notes memo with a notes file in it, as the main window shows it (a
// QPlainTextEdit of the memo's size, its lines joined and set, then shown
// and laid out), for bench/input_bench.sh to measure against the same memo
// holding one short line.
//   notes_memo_bench <relnote.txt>   (no argument: the one-line reference)
#include <QApplication>
#include <QPlainTextEdit>
#include <QStringList>
#include <cstdio>
#include <string>

#include "update/notes_file.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> lines = {"Version 3.0.0"};
  if (argc > 1) {
    if (auto read = qx::ReadNotesFile(argv[1])) lines = *read;
  }
  QPlainTextEdit memo;
  memo.setGeometry(0, 0, 554, 578);
  memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QStringList text;
  for (const std::string& line : lines) text << QString::fromUtf8(line.data(), static_cast<int>(line.size()));
  memo.setPlainText(text.join('\n'));
  memo.show();
  memo.moveCursor(QTextCursor::End);  // lays out to the end, as scrolling there would
  QApplication::processEvents();
  std::printf("%lld lines in the memo\n", static_cast<long long>(memo.document()->blockCount()));
  return 0;
}
