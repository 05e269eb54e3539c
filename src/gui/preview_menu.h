#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <functional>

namespace ts {

// The context menu of the preview picture: "Show overview" and "Fetch filled tiles again". The
// preview takes no other input and is disabled, so the menu watches its events rather than
// waiting for signals a disabled widget never sends. Both entries are enabled exactly when
// `available` says so, asked each time the menu opens.
class PreviewMenu : public QObject {
    Q_OBJECT
public:
    PreviewMenu(QWidget* preview, std::function<bool()> available, std::function<void()> showOverview,
                std::function<void()> refetchFilled);

    QMenu& menu() { return *menu_; }
    QAction* showOverview() const { return showOverview_; }
    QAction* refetchFilled() const { return refetchFilled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* preview_;
    std::function<bool()> available_;
    QMenu* menu_;
    QAction* showOverview_;
    QAction* refetchFilled_;
};

}  // namespace ts
