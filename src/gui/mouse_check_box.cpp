/*
 * Lets the base class toggle the box first, then reports only releases that end inside it.
 */
#include "gui/mouse_check_box.h"

#include <QMouseEvent>

namespace ts {

void MouseCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    QCheckBox::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) emit mouseReleased(isChecked());
}

}  // namespace ts
