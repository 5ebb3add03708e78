/*
 * Draws a progress bar whose filled part is cut into bands, each coloured by blending its level's
 * start and end colours according to where the band's middle lies on the whole range. A level at
 * index 1 or above counts only while its start is below 100, so the default starts {0, 100, 100,
 * 100} leave level 0 covering everything. The setters clamp their arguments and repaint, and
 * paintEvent asks ColourAt for each band, which picks the level through LevelOf.
 */
#include "ui/gradient_progress_bar.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace qx::ui {
namespace {

QColor Mix(const QColor& a, const QColor& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  // Rounds to nearest: red 0 to 225 at t = 0.5 gives 113.
  auto lerp = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

}  // namespace

GradientProgressBar::GradientProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(true);
  // Levels 0 to 2 take their start colour from the transfer mode at every
  // show; the last level's start colour is fixed.
  start_ = {QColor(0, 0, 255), QColor(0, 0, 255), QColor(0, 0, 255), QColor(255, 169, 83)};
  end_ = {QColor(225, 255, 225), QColor(255, 255, 202), QColor(255, 211, 168),
          QColor(255, 202, 202)};
}

// Out-of-range levels such as -1 or 7 address level 0 or 3 rather than making at() throw.
std::size_t GradientProgressBar::Index(int level) {
  return static_cast<std::size_t>(std::clamp(level, 0, kLevels - 1));
}

void GradientProgressBar::SetStartColour(int level, const QColor& colour) {
  start_.at(Index(level)) = colour;
  update();
}

void GradientProgressBar::SetEndColour(int level, const QColor& colour) {
  end_.at(Index(level)) = colour;
  update();
}

void GradientProgressBar::SetLevelStart(int level, int percent) {
  if (level <= 0) return;  // level 0 always starts at the beginning
  level_start_.at(Index(level)) = std::clamp(percent, 0, 100);
  update();
}

// The last qualifying level wins: with starts {0, 60, 100, 100}, 70 gives level 1 and 50 gives
// level 0.
int GradientProgressBar::LevelOf(double percent) const {
  int level = 0;
  for (int l = 1; l < kLevels; ++l) {
    if (level_start_.at(Index(l)) < 100 && percent >= level_start_.at(Index(l))) level = l;
  }
  return level;
}

QColor GradientProgressBar::ColourAt(double percent) const {
  const int level = LevelOf(percent);
  const double from = level_start_.at(Index(level));
  double to = 100.0;
  // With starts {0, 60, 100, 100} and 30 percent: from 0, to 60, so t is 0.5.
  for (int l = level + 1; l < kLevels; ++l) {
    if (level_start_.at(Index(l)) > from && level_start_.at(Index(l)) < 100) {
      to = level_start_.at(Index(l));
      break;
    }
  }
  const double t = to > from ? (percent - from) / (to - from) : 1.0;
  return Mix(StartColour(level), EndColour(level), t);
}

void GradientProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect outer = rect();
  p.fillRect(outer, palette().base());

  const int span = maximum() - minimum();
  // An empty range draws nothing filled.
  const double fraction = span > 0 ? double(value() - minimum()) / span : 0.0;
  const QRect inner = outer.adjusted(2, 2, -2, -2);
  const int filled = static_cast<int>(std::lround(inner.width() * std::clamp(fraction, 0.0, 1.0)));

  // The filled part in `steps_` bands, each in the colour of its place on
  // the whole range, so the gradient does not shrink with the bar.
  for (int i = 0; i < steps_; ++i) {
    // With an inner width of 200 and 20 steps, each band is 10 pixels wide; the band holding the
    // fill's end is cut short and later ones stop the loop.
    const int x0 = inner.left() + inner.width() * i / steps_;
    const int x1 = inner.left() + inner.width() * (i + 1) / steps_;
    const int right = std::min(x1, inner.left() + filled);
    if (right <= x0) break;
    const double mid = 100.0 * ((x0 + x1) / 2.0 - inner.left()) / std::max(1, inner.width());
    p.fillRect(QRect(x0, inner.top(), right - x0, inner.height()), ColourAt(mid));
  }

  // Drawn after the bands so the frame lies over their edges.
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.frameShape = QFrame::StyledPanel;
  frame.state |= QStyle::State_Sunken;
  frame.lineWidth = 1;
  style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);

  // A bar at its minimum shows no text.
  if (isTextVisible() && value() > minimum()) {
    p.setPen(palette().text().color());
    p.drawText(outer, Qt::AlignCenter, text());
  }
}

}  // namespace qx::ui
