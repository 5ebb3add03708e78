// Reference for the start-up benchmark: the least a Qt Widgets program does
// to put a window of the utility's size on the screen. With --text it also
// shows one line of text, so the font configuration and a font are loaded
// before the window shows, as in any window that says something.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare Qt window");
  window.resize(667, 670);
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    // In a layout, as most windows place their texts: the layout measures
    // the text before the window shows.
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Local Liquor Version 300 Web Version 300"));
  }
  window.show();
  return app.exec();
}
