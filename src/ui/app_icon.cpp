/*
 * Wraps the built-in RGBA pixel array, four bytes per pixel with rows packed, in a QIcon.
 */
#include "ui/app_icon.h"

#include <QImage>
#include <QPixmap>

namespace qx::ui {

QIcon AppIcon() {
  const QImage image(kAppIconPixels, kAppIconWidth, kAppIconHeight, kAppIconWidth * 4,
                     QImage::Format_RGBA8888);
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace qx::ui
