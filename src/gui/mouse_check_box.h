#pragma once

#include <QCheckBox>

namespace ts {

// A check box that tells when a mouse button is released on it, after the release has toggled
// it. Toggling it with the keyboard is not reported.
class MouseCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

signals:
    void mouseReleased(bool checked);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace ts
