#pragma once

#include <QPushButton>
#include <QWebEngineView>
#include <QWidget>
#include <functional>

#include "core/app/job_state.h"

namespace ts {

// The verification window, in which the user answers a tile service's human check. It has no
// close, minimise or maximise button: "Continue Download" goes on with the run, "Break" ends the
// program.
class Form3 : public QWidget {
    Q_OBJECT
public:
    Form3(JobState& state, std::function<void()> endProgram, QWidget* owner = nullptr);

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
    JobState& state_;
    std::function<void()> endProgram_;
};

}  // namespace ts
