#pragma once
#include <QFont>
#include <QString>

namespace qx::ui {

// A font by the name the windows were designed with; where that family is
// not installed Qt substitutes the closest sans-serif one at the same size.
inline QFont LegacyFont(const QString& family, int point_size, bool bold = false) {
  QFont f(family, point_size, bold ? QFont::Bold : QFont::Normal);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

}  // namespace qx::ui
