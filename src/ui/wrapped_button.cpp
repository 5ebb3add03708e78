/*
 * Paints the style's button bevel with its caption removed, then draws the caption itself inside
 * the button margin, centred and word-wrapped, in the active or disabled button-text colour.
 */
#include "ui/wrapped_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace qx::ui {

WrappedButton::WrappedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void WrappedButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();  // the bevel without a caption; the caption follows wrapped
  p.drawControl(QStyle::CE_PushButton, option);

  const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
  const QRect area = rect().adjusted(margin, margin, -margin, -margin);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                           QPalette::ButtonText));
  // TextShowMnemonic underlines the letter after & instead of drawing the ampersand.
  p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}

}  // namespace qx::ui
