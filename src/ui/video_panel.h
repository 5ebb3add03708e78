#pragma once
// The panel a video is drawn in: the latest frame, scaled to fit with its
// proportions kept, on black.
#include <QImage>
#include <QWidget>

namespace qx::ui {

class VideoPanel : public QWidget {
  Q_OBJECT

 public:
  explicit VideoPanel(QWidget* parent = nullptr);

  void SetFrame(const QImage& frame);
  void Clear();
  const QImage& Frame() const { return frame_; }
  // Frames received since the last Clear.
  int FrameCount() const { return frame_count_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage frame_;
  int frame_count_ = 0;
};

}  // namespace qx::ui
