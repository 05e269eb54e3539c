/*
 * Paints the frame first, then the stored picture clipped to the contents, so an oversized picture
 * cannot cover the frame; setPicture repaints at once.
 */
#include "gui/preview_box.h"

#include <QPainter>

namespace ts {

PreviewBox::PreviewBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
}

void PreviewBox::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void PreviewBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawImage(contentsRect().topLeft(), picture_);
}

}  // namespace ts
