#pragma once
// The utility's icon (window and tray): a green disc with an arrow into a
// tray, drawn by resources/make_tray_icon.py. Its pixels are built into the
// program (resources/embed_icon.py), so no image decoder or image-format
// plugin is loaded for it at start.
#include <QIcon>

namespace qx::ui {

extern const int kAppIconWidth;
extern const int kAppIconHeight;
extern const unsigned char kAppIconPixels[];

QIcon AppIcon();

}  // namespace qx::ui
