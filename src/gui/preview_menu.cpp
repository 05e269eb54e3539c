#include "gui/preview_menu.h"

#include <QContextMenuEvent>

namespace ts {

// The filter object and the menu are both children of the preview, so they are deleted with it.
PreviewMenu::PreviewMenu(QWidget* preview, std::function<bool()> available, std::function<void()> showOverview,
                         std::function<void()> refetchFilled)
    : QObject(preview),
      preview_(preview),
      available_(std::move(available)),
      menu_(new QMenu(preview)),
      showOverview_(menu_->addAction(QStringLiteral("Show overview"))),
      refetchFilled_(menu_->addAction(QStringLiteral("Fetch filled tiles again"))) {
    menu_->setObjectName(QStringLiteral("PreviewMenu"));
    // Queued: the action runs once the menu has closed, not inside its event handling.
    connect(showOverview_, &QAction::triggered, this, std::move(showOverview), Qt::QueuedConnection);
    connect(refetchFilled_, &QAction::triggered, this, std::move(refetchFilled), Qt::QueuedConnection);
    preview_->installEventFilter(this);
}

// Each time the watched preview gets a context-menu event, the filter enables both actions from
// `available` and pops the menu at the pointer.
bool PreviewMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == preview_ && event->type() == QEvent::ContextMenu) {
        const bool enabled = available_();
        showOverview_->setEnabled(enabled);
        refetchFilled_->setEnabled(enabled);
        menu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Consumed, so the preview's own context handling does not also run.
        return true;
    }
    // Other objects and other events pass on unchanged.
    return QObject::eventFilter(watched, event);
}

}  // namespace ts
