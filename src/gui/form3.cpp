#include "gui/form3.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>

namespace ts {

namespace {

// The inside of a 722 x 568 window with a usual frame (4 pixels, a 20-pixel caption).
constexpr int clientWidth = 714;
constexpr int clientHeight = 540;

}  // namespace

Form3::Form3(std::function<void()> endProgram, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), endProgram_(std::move(endProgram)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Please insert Capcha + ENTER, then continue Download"));
    setFixedSize(clientWidth, clientHeight);

    brwWebBrowser = new QWebEngineView(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    brwWebBrowser->setGeometry(16, 16, 689, 489);
    Command1 = new QPushButton(QStringLiteral("Continue Download"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(16, 507, 160, 33);
    Command2 = new QPushButton(QStringLiteral("Break"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(16 + 689 - 160, 507, 160, 33);

    connect(Command1, &QPushButton::clicked, this, [this] {
        waiting_ = false;
        hide();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { endProgram_(); });
}

void Form3::navigate(const QString& address) {
    const QUrl url(address);
    if (!url.isValid()) return;
    bool loaded = false;
    const auto connection = connect(brwWebBrowser, &QWebEngineView::loadFinished, this, [&loaded] { loaded = true; });
    brwWebBrowser->load(url);
    // A failed load ends the wait as well; there is no time limit, as the browser reports both.
    while (!loaded) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    disconnect(connection);
}

void Form3::waitForUser() {
    if (!isVisible()) {
        const QRect screen = this->screen()->availableGeometry();
        move(screen.center() - QPoint(width() / 2, height() / 2));
    }
    waiting_ = true;
    show();
    raise();
    activateWindow();
    while (waiting_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Form3::closeEvent(QCloseEvent* event) {
    // Without a control box the user leaves the window only through its two buttons.
    event->ignore();
}

}  // namespace ts
