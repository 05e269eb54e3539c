// A service's human check answered inside the verification window, through its page as a user
// would: the downloader and the window's browser are one session, so the run then goes on with
// no further refusal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include "core/platform/web_session.h"
#include "fake_tile_service.h"
#include "gui/form1.h"
#include "gui/form3.h"
#include "program_dir.h"
#include "qt_print.h"
#include "road.h"

namespace ts {
namespace {

using test::FakeTileService;

QString cookieOf(const QString& header, const QString& name) {
    for (const QString& part : header.split(';')) {
        if (part.trimmed().startsWith(name + '=')) return part.trimmed();
    }
    return QString();
}

TEST(GuiCheck, ACheckAnsweredInTheVerificationWindowUnblocksTheDownload) {
    test::ProgramDir dir{"SERVICE=google.com VERSION=v=55\r\nCOMPRESSION=85\r\nBORDER=0\r\nCONNECTIONS=1"};
    FakeTileService service;
    ASSERT_TRUE(service.started());
    service.behave({.guardAfter = 10});
    QTemporaryDir kmlDir;
    const QString kml = test::writeKml(kmlDir.path(), "Isar", 11.45, 48.2, 11.46, 48.199);

    WindowServices services;
    services.opendialog = [&](QWidget*) { return kml; };
    services.beep = [](int, int) {};
    services.pause = [](int) {};
    int ended = 0;
    services.endProgram = [&] { ++ended; };
    Form1 form(std::move(services));
    ASSERT_TRUE(form.load(dir.path()));
    form.show();
    QTest::mouseClick(form.controls().google, Qt::LeftButton);
    const int tiles = form.controls().Text7->text().trimmed().toInt();
    ASSERT_EQ(tiles, 64);

    // The user types the word into the check page's form and sends it, waits for the page that
    // follows, then presses "Continue Download".
    int shown = 0;
    enum { waiting, sent, answered } step = waiting;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* form3 = form.findChild<Form3*>("Form3");
        if (!form3 || !form3->isVisible()) return;
        if (step == waiting) {
            // A check that does not count for the download comes back for good: the service
            // lifts its guard so the run can end and the test report it.
            if (++shown > 2) service.behave({});
            step = sent;
            QObject::connect(
                form3->brwWebBrowser, &QWebEngineView::loadFinished, form3, [&] { step = answered; },
                Qt::SingleShotConnection);
            // Where the page shows no check, there is nothing to answer.
            form3->brwWebBrowser->page()->runJavaScript(
                QStringLiteral("(function() { const form = document.getElementById('check');"
                               "  if (!form) return false;"
                               "  form.querySelector('input[name=answer]').value = '%1';"
                               "  form.submit();"
                               "  return true; })()")
                    .arg(FakeTileService::checkWord),
                [&](const QVariant& sentForm) {
                    if (!sentForm.toBool()) step = answered;
                });
        } else if (step == answered) {
            QTest::mouseClick(form3->Command1, Qt::LeftButton);
            step = waiting;
        }
    });
    user.start(20);
    QTest::mouseClick(form.controls().download, Qt::LeftButton);
    user.stop();

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(form.state().tilesleft, 0);
    EXPECT_TRUE(form.controls().Createbmp->isEnabled());
    EXPECT_EQ(QDir(dir.file("TilesCache")).entryList({"*.jpg"}, QDir::Files).size(), tiles);
    EXPECT_EQ(ended, 0);

    std::vector<FakeTileService::Request> requests = service.requests();
    std::erase_if(requests, [](const auto& r) { return r.service.isEmpty(); });  // the browser's own
    ASSERT_GE(requests.size(), 12u);
    // The eleventh request, the downloader's, was refused; next the window's browser loaded the
    // same address, already holding the cookie that the service had given the downloader.
    EXPECT_EQ(requests[10].refused, "guard");
    EXPECT_EQ(requests[11].url, requests[10].url);
    const QString given = cookieOf(requests[1].cookies, FakeTileService::sessionCookie);
    ASSERT_FALSE(given.isEmpty()) << requests[1].cookies.toStdString();
    EXPECT_EQ(cookieOf(requests[11].cookies, FakeTileService::sessionCookie), given);
    // Once answered, nothing was refused again; both sent the browser's User-Agent throughout.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].refused.isEmpty(), i != 10 && i != 11) << i << " " << requests[i].url.toStdString();
        EXPECT_EQ(requests[i].agent, browserUserAgent()) << i;
    }
    // The session lasts: its file holds the exemption.
    EXPECT_TRUE(dir.read("cookies.txt").contains(FakeTileService::exemptionCookie));
}

}  // namespace
}  // namespace ts
