#pragma once

#include <QLabel>
#include <QWidget>

#include "core/app/host.h"

namespace ts {

// The notice window: a small window without caption, not in the task bar and not movable, that
// announces each finished zoom level of a download run over the middle of the main window.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(QWidget* owner);

    // Shows the text centred on the owner, beeps, pauses the run two seconds while the window
    // goes on with its events (the notice is painted, clicks are answered), and hides again.
    void notice(const QString& text, Host& host);

    QLabel* Label1 = nullptr;

private:
    QWidget* owner_;
};

}  // namespace ts
