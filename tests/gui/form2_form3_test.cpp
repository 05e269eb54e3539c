#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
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

    // Closing it by the window system is refused; "Break" ends the program.
    form3->show();
    EXPECT_FALSE(form3->close());
    EXPECT_TRUE(form3->isVisible());
    EXPECT_EQ(ended, 0);
    QTest::mouseClick(form3->Command2, Qt::LeftButton);
    EXPECT_EQ(ended, 1);
}

// The real end of the program: "Break" ends the process at once, with status 0.
TEST(Form3Break, EndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Form3 form3(WindowServices::system().endProgram);
            form3.show();
            QTest::mouseClick(form3.Command2, Qt::LeftButton);
            std::fprintf(stderr, "still running\n");
            std::abort();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ts
