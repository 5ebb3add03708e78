#include "ui/app_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qx::ui {
namespace {

// The icon built into the program is the drawn PNG, pixel for pixel.
TEST(AppIconTest, TheBuiltInIconIsTheDrawnPng) {
  const QImage drawn(QX_SOURCE_DIR "/src/ui/resources/tray_icon.png");
  ASSERT_FALSE(drawn.isNull());
  const QIcon icon = AppIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage built = icon.pixmap(drawn.size()).toImage();
  ASSERT_EQ(built.size(), drawn.size());
  EXPECT_EQ(built.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The embedding reads the rows whatever filter the PNG writer chose for
// each: an icon redrawn by another tool must not come out garbled.
TEST(AppIconTest, TheEmbeddingUndoesEveryRowFilterOfAPngWriter) {
  QImage image(61, 47, QImage::Format_RGBA8888);
  unsigned seed = 7;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      // Smooth areas, edges and noise, so the writer picks several filters.
      const int noise = y % 3 == 0 ? int(seed >> 24) : 0;
      image.setPixelColor(x, y, QColor((x * 4 + noise) & 0xFF, (y * 5) & 0xFF,
                                       (x * y + noise) & 0xFF, 255 - ((x + noise) & 0x7F)));
    }
  }
  qx::test::TempDir dir;
  const std::string png = dir.file("icon.png");
  const std::string cpp = dir.file("pixels.cpp");
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  ASSERT_EQ(std::system(("/usr/bin/python3 " QX_SOURCE_DIR "/src/ui/resources/embed_icon.py '" +
                         png + "' '" + cpp + "'")
                            .c_str()),
            0);

  std::string text = qx::test::ReadFile(cpp);
  text = text.substr(text.find('{', text.find("kAppIconPixels")) + 1);
  text = text.substr(0, text.find('}'));
  for (char& c : text) {
    if (c == ',') c = ' ';
  }
  std::istringstream numbers(text);
  std::vector<int> pixels;
  for (int v; numbers >> v;) pixels.push_back(v);
  ASSERT_EQ(pixels.size(), size_t(image.width() * image.height() * 4));
  int wrong = 0;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int i = 0; i < image.width() * 4; ++i) {
      if (pixels[size_t(y * image.width() * 4 + i)] != row[i]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace qx::ui
