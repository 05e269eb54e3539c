#pragma once

#include <QPushButton>
#include <QWebEngineView>
#include <QWidget>
#include <functional>

namespace ts {

// The verification window, in which the user answers a tile service's human check. It has no
// close, minimise or maximise button: "Continue Download" goes on with the run, "Break" ends the
// program.
class Form3 : public QWidget {
    Q_OBJECT
public:
    explicit Form3(std::function<void()> endProgram, QWidget* owner = nullptr);

    // Loads the address into the browser and returns when loading has ended.
    void navigate(const QString& address);
    // Shows the window and returns when the user has pressed "Continue Download".
    void waitForUser();

    QWebEngineView* brwWebBrowser = nullptr;
    QPushButton* Command1 = nullptr;  // "Continue Download"
    QPushButton* Command2 = nullptr;  // "Break"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> endProgram_;
    bool waiting_ = false;  // shown, until the user presses "Continue Download"
};

}  // namespace ts
