#pragma once

#include <QPushButton>
#include <QWebEngineView>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/platform/cookie_file.h"

class QNetworkCookie;
class QWebEngineProfile;

namespace ts {

class WebSession;

// The verification window, in which the user answers a tile service's human check. It has no
// close, minimise or maximise button: "Continue Download" goes on with the run, "Break" ends the
// program once the user has confirmed it.
class Form3 : public QWidget {
    Q_OBJECT
public:
    explicit Form3(std::function<void()> endProgram, QWidget* owner = nullptr);

    // The browser joins the downloader's session: it sends the session's User-Agent, the cookies
    // it receives go into the session at once, and the session's cookies are in the browser before
    // it loads a page or shows itself.
    void share(WebSession& session);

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
    void browserGot(const QNetworkCookie& cookie);
    void browserLost(const QNetworkCookie& cookie);
    // The session's cookies that the browser lacks go into its store; returns once the store has
    // taken them (it works on a thread of its own) or after a short time.
    void giveCookies();

    std::function<void()> endProgram_;
    bool waiting_ = false;  // shown, until the user presses "Continue Download"
    WebSession* session_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    std::vector<Cookie> browserHas_;
};

}  // namespace ts
