/*
 * Keeps the latest frame and a count of frames; SetFrame and Clear each schedule a repaint, which
 * fills black and draws the frame fitted and centred.
 */
#include "ui/video_panel.h"

#include <QPainter>

namespace qx::ui {

VideoPanel::VideoPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoPanel::SetFrame(const QImage& frame) {
  frame_ = frame;
  ++frame_count_;
  update();
}

void VideoPanel::Clear() {
  frame_ = QImage();
  frame_count_ = 0;
  update();
}

void VideoPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (frame_.isNull()) return;
  QSize size = frame_.size();
  size.scale(this->size(), Qt::KeepAspectRatio);
  // A 640x480 frame in a 714x754 panel scales to 714x535 and sits at y (754 - 535) / 2 = 109.
  const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, frame_);
}

}  // namespace qx::ui
