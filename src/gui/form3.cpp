#include "gui/form3.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QNetworkCookie>
#include <QScreen>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>

#include "core/platform/web_session.h"

namespace ts {

namespace {

// The inside of a 722 x 568 window with a usual frame (4 pixels, a 20-pixel caption).
constexpr int clientWidth = 714;
constexpr int clientHeight = 540;

// How long the browser's cookie store may take to confirm the cookies it was given.
constexpr int cookieWaitMilliseconds = 2000;

Cookie fromBrowser(const QNetworkCookie& c) {
    Cookie cookie;
    cookie.domain = c.domain();
    cookie.path = c.path().isEmpty() ? QStringLiteral("/") : c.path();
    cookie.secure = c.isSecure();
    cookie.expires = c.isSessionCookie() ? 0 : c.expirationDate().toSecsSinceEpoch();
    cookie.name = QString::fromUtf8(c.name());
    cookie.value = QString::fromUtf8(c.value());
    cookie.httpOnly = c.isHttpOnly();
    return cookie;
}

QNetworkCookie toBrowser(const Cookie& cookie) {
    QNetworkCookie c(cookie.name.toUtf8(), cookie.value.toUtf8());
    // A cookie of one host carries no domain of its own: the address it is set for says which.
    if (cookie.includeSubdomains()) c.setDomain(cookie.domain);
    c.setPath(cookie.path);
    c.setSecure(cookie.secure);
    c.setHttpOnly(cookie.httpOnly);
    if (cookie.expires > 0) c.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.expires));
    return c;
}

QUrl originOf(const Cookie& cookie) {
    const QString host = cookie.includeSubdomains() ? cookie.domain.mid(1) : cookie.domain;
    return QUrl(QStringLiteral("%1://%2/").arg(cookie.secure ? "https" : "http", host));
}

bool holds(const std::vector<Cookie>& cookies, const Cookie& cookie) {
    return std::any_of(cookies.begin(), cookies.end(),
                       [&](const Cookie& c) { return c.sameSlot(cookie) && c.value == cookie.value; });
}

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
    // "Break" sits where OK often is: it ends the program only once the user has said so.
    connect(Command2, &QPushButton::clicked, this, [this] {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Break"),
                        QStringLiteral("End TileScenery now? The download stops; the tiles fetched so far stay in "
                                       "the cache, and \"Download Tiles\" goes on from them."),
                        QMessageBox::Yes | QMessageBox::No, this);
        ask.setObjectName(QStringLiteral("BreakQuestion"));
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() == QMessageBox::Yes) endProgram_();
    });
}

void Form3::share(WebSession& session) {
    session_ = &session;
    // Off the record: the session's file keeps the cookies, the browser keeps none of its own.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpUserAgent(session.userAgent());
    auto* page = new QWebEnginePage(profile_, brwWebBrowser);
    brwWebBrowser->setPage(page);
    QWebEngineCookieStore* store = profile_->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &Form3::browserGot);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &Form3::browserLost);
}

void Form3::browserGot(const QNetworkCookie& cookie) {
    const Cookie got = fromBrowser(cookie);
    std::erase_if(browserHas_, [&](const Cookie& c) { return c.sameSlot(got); });
    browserHas_.push_back(got);
    if (session_) session_->set({got});
}

void Form3::browserLost(const QNetworkCookie& cookie) {
    const Cookie lost = fromBrowser(cookie);
    // A cookie that is replaced is first removed; only the browser's own copy goes.
    const auto had =
        std::find_if(browserHas_.begin(), browserHas_.end(), [&](const Cookie& c) { return c.sameSlot(lost); });
    if (had == browserHas_.end() || had->value != lost.value) return;
    browserHas_.erase(had);
    if (session_ && holds(session_->cookies(), lost)) session_->remove(lost);
}

void Form3::giveCookies() {
    if (!session_ || !profile_) return;
    std::vector<Cookie> given;
    for (const Cookie& cookie : session_->cookies()) {
        if (holds(browserHas_, cookie)) continue;
        profile_->cookieStore()->setCookie(toBrowser(cookie), originOf(cookie));
        given.push_back(cookie);
    }
    QElapsedTimer waited;
    waited.start();
    const auto taken = [&] {
        return std::all_of(given.begin(), given.end(), [&](const Cookie& c) { return holds(browserHas_, c); });
    };
    while (!taken() && waited.elapsed() < cookieWaitMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

void Form3::navigate(const QString& address) {
    const QUrl url(address);
    if (!url.isValid()) return;
    giveCookies();
    bool loaded = false;
    const auto connection = connect(brwWebBrowser, &QWebEngineView::loadFinished, this, [&loaded] { loaded = true; });
    brwWebBrowser->load(url);
    // A failed load ends the wait as well; there is no time limit, as the browser reports both.
    while (!loaded) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    disconnect(connection);
}

void Form3::waitForUser() {
    giveCookies();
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
