// Reference for the idle benchmarks: a Qt Widgets program that only keeps
// an icon in the tray, with a menu, and no window shown.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  {
    QPainter p(&pixmap);
    p.setBrush(QColor(0, 96, 160));
    p.drawEllipse(2, 2, 28, 28);
  }
  QMenu menu;
  menu.addAction("&Restore");
  menu.addAction("&Quit", &app, &QApplication::quit);
  QSystemTrayIcon tray{QIcon(pixmap)};
  tray.setToolTip("Bare Qt tray");
  tray.setContextMenu(&menu);
  tray.show();
  return app.exec();
}
