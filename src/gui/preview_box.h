#pragma once

#include <QFrame>
#include <QImage>

namespace ts {

// A picture box: a sunken frame around a drawing area of exactly one tile, 256 x 256, in which the
// picture is shown at its own size from the top left corner (cropped, never scaled). On displays
// of higher density the whole window, this area included, is scaled alike.
class PreviewBox : public QFrame {
    Q_OBJECT
public:
    explicit PreviewBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

}  // namespace ts
