#pragma once
// `pbar`: a progress bar drawn with colour levels. Each level has a start
// and an end colour; a level starts at a percentage of the range, and the
// part of the bar below the next level's start is drawn as a gradient from
// its level's start colour to its end colour.
#include <QColor>
#include <QProgressBar>
#include <array>

namespace qx::ui {

class GradientProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  static constexpr int kLevels = 4;

  explicit GradientProgressBar(QWidget* parent = nullptr);

  QColor StartColour(int level) const { return start_.at(Index(level)); }
  QColor EndColour(int level) const { return end_.at(Index(level)); }
  // Percentage of the range where `level` takes over (level 0 starts at 0).
  int LevelStart(int level) const { return level_start_.at(Index(level)); }
  int Steps() const { return steps_; }

  void SetStartColour(int level, const QColor& colour);
  void SetEndColour(int level, const QColor& colour);
  void SetLevelStart(int level, int percent);

  // The colour drawn at `percent` of the range, from the levels above.
  QColor ColourAt(double percent) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static std::size_t Index(int level);
  int LevelOf(double percent) const;

  std::array<QColor, kLevels> start_;
  std::array<QColor, kLevels> end_;
  std::array<int, kLevels> level_start_{0, 100, 100, 100};
  int steps_ = 20;
};

}  // namespace qx::ui
