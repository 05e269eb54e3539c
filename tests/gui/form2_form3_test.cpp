#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include "gui/form1.h"
#include "gui/form2.h"
#include "gui/form3.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

// Answers the question box that is open with `button`; what it asked, as "title: text".
QString answerQuestion(QMessageBox::StandardButton button) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return QString();
    const QString asked = box->windowTitle() + ": " + box->text();
    QTest::mouseClick(box->button(button), Qt::LeftButton);
    return asked;
}

// The main window with beeps and pauses recorded rather than made.
class NoticeAndVerification : public ::testing::Test {
protected:
    void SetUp() override {
        WindowServices services;
        services.opendialog = [](QWidget*) { return QString(); };
        services.beep = [this](int hertz, int milliseconds) { beeps.push_back({hertz, milliseconds}); };
        services.pause = [this](int milliseconds) {
            paused += milliseconds;
            if (onPause) onPause();
        };
        services.endProgram = [this] { ++ended; };
        form = std::make_unique<Form1>(std::move(services));
        ASSERT_TRUE(form->load(dir.path()));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    test::ProgramDir dir{"SERVICE=google.com VERSION=v"};
    std::unique_ptr<Form1> form;
    std::vector<std::pair<int, int>> beeps;
    int paused = 0;
    int ended = 0;
    std::function<void()> onPause;
};

TEST_F(NoticeAndVerification, TheNoticeShowsOverTheMainWindowForTwoSeconds) {
    form->move(120, 80);
    QWidget* shown = nullptr;
    QString said;
    onPause = [&] {
        // While the pause lasts, the notice is on the screen.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "Form2" && w->isVisible()) shown = w;
        }
        if (shown) said = shown->findChild<QLabel*>("Label1")->text();
    };
    form->notice("Download Zoom=15 ok !");

    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(said, "Download Zoom=15 ok !");
    EXPECT_EQ(shown->size(), QSize(204, 40));
    EXPECT_TRUE(shown->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(shown->findChild<QLabel*>("Label1")->font().bold());
    const QPoint offset = shown->frameGeometry().center() - form->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    EXPECT_FALSE(shown->isVisible());  // hidden again afterwards
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{800, 50}}));
    EXPECT_EQ(paused, 2000);
}

// The notice with the program's own pause, on whatever screen the tests run: offscreen, or an X
// server with a reparenting window manager (the ctest entry NoticeUnderWindowManager.*), which maps
// the notice only when it gets round to it. While it shows, the window goes on with its events,
// and what the screen shows over the middle of the main window is the painted notice.
TEST(NoticeOnScreen, IsPaintedWhileTheWindowGoesOnWithItsEvents) {
    test::ProgramDir dir{"SERVICE=google.com VERSION=v"};
    WindowServices services = WindowServices::system();
    services.opendialog = [](QWidget*) { return QString(); };
    services.beep = [](int, int) {};
    services.endProgram = [] { ADD_FAILURE() << "the program was ended"; };
    Form1 form(std::move(services));
    ASSERT_TRUE(form.load(dir.path()));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QWidget* notice = nullptr;
    QImage onScreen;
    bool clickAnswered = false;
    const bool qualityBefore = form.controls().quality->isChecked();
    QTimer::singleShot(1500, &form, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "Form2" && w->isVisible()) notice = w;
        }
        if (!notice) return;
        // An X server shows what lies on top; offscreen, each window has a picture of its own.
        const bool x11 = QGuiApplication::platformName() == "xcb";
        const QRect at = notice->geometry();
        onScreen = (x11 ? notice->screen()->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                        : notice->screen()->grabWindow(notice->winId()))
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
        QTest::mouseClick(form.controls().quality, Qt::LeftButton);
        clickAnswered = form.controls().quality->isChecked() != qualityBefore;
    });
    form.notice("Download Zoom=15 ok !");

    ASSERT_NE(notice, nullptr) << "the event loop stood still during the notice";
    EXPECT_TRUE(clickAnswered);
    EXPECT_FALSE(notice->isVisible());
    // The notice as it paints itself, against the screen: nearly every pixel alike.
    const QImage painted = notice->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), painted.size());
    int differing = 0, dark = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const QRgb a = onScreen.pixel(x, y), b = painted.pixel(x, y);
            differing +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48;
            dark += qGray(a) < 96;
        }
    }
    EXPECT_LT(differing, painted.width() * painted.height() / 50);
    EXPECT_GT(dark, 20);  // the text is there, not an empty window
}

TEST_F(NoticeAndVerification, TheVerificationWindowWaitsForContinueDownload) {
    QTemporaryDir pages;
    QFile page(pages.filePath("check.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Human check</title></head><body>Type the letters</body></html>");
    page.close();
    const QString address = QUrl::fromLocalFile(page.fileName()).toString();

    form->navigateVerification(address);  // returns once the page has loaded
    auto* form3 = form->findChild<Form3*>("Form3");
    ASSERT_NE(form3, nullptr);
    EXPECT_EQ(form3->brwWebBrowser->url(), QUrl(address));
    EXPECT_EQ(form3->brwWebBrowser->title(), "Human check");
    EXPECT_FALSE(form3->isVisible());

    EXPECT_EQ(form3->windowTitle(), "Please insert Capcha + ENTER, then continue Download");
    EXPECT_EQ(form3->minimumSize(), form3->maximumSize());
    EXPECT_FALSE(form3->windowFlags() &
                 (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form3->brwWebBrowser->geometry(), QRect(16, 16, 689, 489));
    EXPECT_EQ(form3->Command1->text(), "Continue Download");
    EXPECT_EQ(form3->Command2->text(), "Break");
    EXPECT_LT(form3->Command1->x(), form3->Command2->x());

    // The user answers while the window waits, then continues.
    bool visibleWhileWaiting = false;
    QTimer::singleShot(100, form3, [&] {
        visibleWhileWaiting = form3->isVisible();
        QTest::mouseClick(form3->Command1, Qt::LeftButton);
    });
    EXPECT_EQ(form->showVerification(address), CheckAnswer::continued);
    EXPECT_TRUE(visibleWhileWaiting);
    EXPECT_FALSE(form3->isVisible());

    // Closing it by the window system is refused; "Break" asks, and ends the program on "Yes".
    form3->show();
    EXPECT_FALSE(form3->close());
    EXPECT_TRUE(form3->isVisible());
    EXPECT_EQ(ended, 0);
    QString asked;
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QTimer::singleShot(0, form3, [&asked, answer] { asked = answerQuestion(answer); });
        QTest::mouseClick(form3->Command2, Qt::LeftButton);
        EXPECT_TRUE(asked.startsWith("Break: End TileScenery now?")) << qPrintable(asked);
        EXPECT_EQ(ended, answer == QMessageBox::Yes ? 1 : 0);
    }
}

// The real end of the program: "Break" ends the process at once, with status 0.
TEST(Form3Break, EndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Form3 form3(WindowServices::system().endProgram);
            form3.show();
            QTimer::singleShot(0, &form3, [] { answerQuestion(QMessageBox::Yes); });
            QTest::mouseClick(form3.Command2, Qt::LeftButton);
            std::fprintf(stderr, "still running\n");
            std::abort();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ts
