// Reference for the start-up benchmark: the least a Qt Widgets program does
// to put a window of the utility's size on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare Qt window");
  window.resize(667, 670);
  window.show();
  return app.exec();
}
