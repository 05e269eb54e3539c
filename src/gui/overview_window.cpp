/*
 * Shows a picture in a window of its own, shrunk with its aspect ratio kept when it exceeds the
 * screen's free area less a frame allowance, then centred on that area. The label holds the
 * pixmap, which shownPicture reads back.
 */
#include "gui/overview_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace ts {

namespace {

// Room the window's frame and caption take on the screen besides the picture.
constexpr int frameAllowance = 64;

}  // namespace

OverviewWindow::OverviewWindow(QWidget* parent) : QWidget(parent, Qt::Window), label_(new QLabel(this)) {
    setObjectName(QStringLiteral("OverviewWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Closed from the keyboard as other viewers are.
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)}) {
        new QShortcut(keys, this, this, &QWidget::close);
    }
}

void OverviewWindow::showPicture(const QImage& picture, const QString& title) {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // For example, a 1920 x 1040 free area leaves room of 1856 x 976, so a 4096 x 4096 picture
    // becomes 976 x 976.
    const QSize room = screen->availableGeometry().size() - QSize(frameAllowance, frameAllowance);
    QImage shown = picture;
    if (picture.width() > room.width() || picture.height() > room.height()) {
        shown = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    label_->setPixmap(QPixmap::fromImage(shown));
    setWindowTitle(title);
    // Fixed to the picture's size, since the layout has no margins, so the window neither shows
    // empty borders nor crops.
    setFixedSize(shown.size());
    move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

QImage OverviewWindow::shownPicture() const { return label_->pixmap().toImage(); }

}  // namespace ts
