#include "gui/form2.h"

namespace ts {

Form2::Form2(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), owner_(owner) {
    setObjectName(QStringLiteral("Form2"));
    // The notice takes neither the activation nor the focus from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(204, 40);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 0, 204, 40);
    Label1->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    Label1->setFont(font);
}

void Form2::notice(const QString& text, Host& host) {
    const bool ownerActive = owner_->isActiveWindow();
    Label1->setText(text);
    const QRect over = owner_->frameGeometry();
    move(over.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    host.beep(800, 50);
    // The run pauses, the window does not: a window manager maps the notice when it gets round to
    // it, and only an event loop that goes on running paints it then and answers the user meanwhile.
    host.pause(2000);
    hide();
    // Where the window system gave the notice the activation after all, it goes back.
    if (ownerActive && !owner_->isActiveWindow()) owner_->activateWindow();
}

}  // namespace ts
