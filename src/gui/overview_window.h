#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

namespace ts {

// A window that shows the overview picture of an area, scaled down where needed so that the
// window fits the screen; never enlarged.
class OverviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit OverviewWindow(QWidget* parent = nullptr);

    void showPicture(const QImage& picture, const QString& title);
    // The picture as shown, after any scaling.
    QImage shownPicture() const;

private:
    QLabel* label_;
};

}  // namespace ts
