#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "gui/form1.h"
#include "gui/form3.h"
#include "message_answer.h"
#include "one_block_window.h"
#include "qt_print.h"

namespace ts {
namespace {

// The main window driving the real download run over libcurl against the fake tile service, and
// the real build run with the shipped converter, on a one-block area of 64 tiles.
class Form1Runs : public test::OneBlockWindow {
protected:
    Form1Runs() : OneBlockWindow("SERVICE=google.com VERSION=v=55\r\nBORDER=0\r\nCONNECTIONS=1") {}

    void SetUp() override {
        OneBlockWindow::SetUp();
        if (HasFatalFailure()) return;
        importArea();
        ASSERT_EQ(ui().Text7->text(), " 64");
    }

    int cachedTiles() const { return QDir(dir.file("TilesCache")).entryList({"*.jpg"}, QDir::Files).size(); }
    void clickBackground() { QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10)); }
};

TEST_F(Form1Runs, ARecountDuringTheDownloadShowsButNeverReachesTheRun) {
    struct {
        bool fieldsEnabled = false, commandsLocked = false;
        QString countAfterClick, notice;
    } seen;
    // While the first tile is fetched, the user ticks "High quality mode": the window counts the
    // zoom-16 tiles anew, but the run goes on with the mode it started in.
    QTimer::singleShot(0, form.get(), [&] {
        seen.fieldsEnabled = ui().Text1->isEnabled() && ui().Text4->isEnabled() && ui().rand->isEnabled() &&
                             ui().quality->isEnabled() && ui().maskmodus->isEnabled();
        QTest::mouseClick(ui().quality, Qt::LeftButton);
        seen.countAfterClick = ui().Text7->text();
    });
    duringNotice = [&] {
        seen.commandsLocked = !ui().google->isEnabled() && !ui().download->isEnabled() && !ui().delete_->isEnabled() &&
                              !ui().Text7->isEnabled();
        const auto* label = form->findChild<QLabel*>("Label1");
        if (label) seen.notice = label->text();
    };
    QTest::mouseClick(ui().download, Qt::LeftButton);

    EXPECT_TRUE(seen.fieldsEnabled);
    EXPECT_TRUE(seen.commandsLocked);
    EXPECT_EQ(seen.countAfterClick, " 256");
    EXPECT_EQ(seen.notice, "Download Zoom=15 ok !");
    EXPECT_TRUE(ui().quality->isChecked());
    EXPECT_EQ(ui().Text7->text(), " 0");
    EXPECT_EQ(QDir(dir.file("TilesCache")).entryList({"16_*"}, QDir::Files).size(), 0);

    EXPECT_EQ(cachedTiles(), 64);
    EXPECT_EQ(form->state().tilesleft, 0);
    EXPECT_TRUE(ui().Createbmp->isEnabled());
    EXPECT_EQ(form->focusWidget(), ui().Createbmp);  // the control that has the window's focus
    EXPECT_TRUE(ui().google->isEnabled());
    EXPECT_FALSE(ui().download->isEnabled());
    EXPECT_FALSE(ui().delete_->isEnabled());
    EXPECT_FALSE(ui().Text7->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{ui().Text1, ui().Text2, ui().Text3, ui().Text4, ui().rand,
                                                      ui().quality, ui().maskmodus}) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_EQ(ended, 0);
}

TEST_F(Form1Runs, ABackgroundClickCancelsAndASecondRunResumes) {
    // The click lands at the run's first yield, while the first tile is in work.
    QTimer::singleShot(0, form.get(), [this] { clickBackground(); });
    QTest::mouseClick(ui().download, Qt::LeftButton);

    EXPECT_EQ(cachedTiles(), 1);  // the tile in work was finished
    EXPECT_EQ(form->state().resumeat, 64);
    EXPECT_EQ(form->state().tilesleft, 64);
    EXPECT_EQ(ui().Text7->text(), " 63");
    EXPECT_TRUE(ui().download->isEnabled());
    EXPECT_TRUE(ui().download->hasFocus());
    EXPECT_TRUE(ui().google->isEnabled());
    EXPECT_FALSE(ui().Createbmp->isEnabled());
    EXPECT_TRUE(ui().Text1->isEnabled());
    EXPECT_TRUE(ui().quality->isEnabled());

    QTest::mouseClick(ui().download, Qt::LeftButton);
    EXPECT_EQ(cachedTiles(), 64);
    EXPECT_EQ(service.requestedTiles().size(), 64u);  // the first tile came from the cache
    EXPECT_TRUE(ui().Createbmp->isEnabled());
}

TEST_F(Form1Runs, APressOnAFieldOrCheckBoxDuringARunDoesNotCancel) {
    // The fields and check boxes stay enabled during a run: a press on them is not a press on the
    // background.
    std::vector<bool> stillRunning;
    QTimer::singleShot(0, form.get(), [&] {
        for (QWidget* w : std::initializer_list<QWidget*>{ui().Text1, ui().rand, ui().quality, ui().maskmodus}) {
            const QPoint at = w->mapTo(form.get(), QPoint(3, 3));
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
            stillRunning.push_back(!form->state().cancel);
        }
    });
    QTest::mouseClick(ui().download, Qt::LeftButton);

    EXPECT_EQ(stillRunning, std::vector<bool>(4, true));
    EXPECT_EQ(cachedTiles(), 64);
    EXPECT_TRUE(ui().Createbmp->isEnabled());
}

TEST_F(Form1Runs, CancelStandsInForDownloadTilesAndTheRunSaysItWasCancelled) {
    struct {
        bool cancelShown = false, stillRunning = false;
    } seen;
    QTimer::singleShot(0, form.get(), [&] {
        seen.cancelShown = ui().cancel->isVisible() && ui().cancel->isEnabled() &&
                           ui().cancel->geometry() == ui().download->geometry() &&
                           form->childAt(ui().download->geometry().center()) == ui().cancel;
        // A press on the greyed-out "Create BMP + Batch" does nothing.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, ui().Createbmp->geometry().center());
        seen.stillRunning = !form->state().cancel;
        QTest::mouseClick(ui().cancel, Qt::LeftButton);
    });
    QString notice;
    duringNotice = [&] { notice = form->findChild<QLabel*>("Label1")->text(); };
    QTest::mouseClick(ui().download, Qt::LeftButton);

    EXPECT_TRUE(seen.cancelShown);
    EXPECT_TRUE(seen.stillRunning);
    EXPECT_EQ(notice, "Download cancelled");
    EXPECT_FALSE(ui().cancel->isVisible());
    EXPECT_TRUE(ui().download->isEnabled());
    EXPECT_LT(cachedTiles(), 64);
    EXPECT_FALSE(ui().Createbmp->isEnabled());

    // A run that ends whole says nothing of the kind.
    notice.clear();
    duringNotice = [&] {
        if (notice.isEmpty()) notice = form->findChild<QLabel*>("Label1")->text();
    };
    QTest::mouseClick(ui().download, Qt::LeftButton);
    EXPECT_EQ(notice, "Download Zoom=15 ok !");
    EXPECT_EQ(form->findChild<QLabel*>("Label1")->text(), "Download Zoom=15 ok !");
    EXPECT_TRUE(ui().Createbmp->isEnabled());
}

TEST_F(Form1Runs, ACancelDuringTheNoticeStopsTheRunBeforeItsBorder) {
    form->state().border = 1;
    QStringList notices;
    duringNotice = [&] {
        notices << form->findChild<QLabel*>("Label1")->text();
        if (notices.size() == 1) QTest::mouseClick(ui().cancel, Qt::LeftButton);
    };
    QTest::mouseClick(ui().download, Qt::LeftButton);
    EXPECT_EQ(notices, (QStringList{"Download Zoom=15 ok !", "Download cancelled"}));
    EXPECT_TRUE(QDir(dir.file("TilesCache")).entryList({"14_*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(ui().download->isEnabled());
    EXPECT_FALSE(ui().Createbmp->isEnabled());
}

TEST_F(Form1Runs, AFailedBuildGivesTheCommandsBackAsTheyWere) {
    QTest::mouseClick(ui().download, Qt::LeftButton);
    ASSERT_TRUE(ui().Createbmp->isEnabled());
    const auto states = [this] {
        return std::vector<bool>{ui().google->isEnabled(), ui().download->isEnabled(), ui().Createbmp->isEnabled(),
                                 ui().delete_->isEnabled()};
    };
    const std::vector<bool> before = states();
    // The converter is missing: the build ends with its message.
    ASSERT_TRUE(QFile::rename(dir.file("Iview/i_view32.exe"), dir.file("Iview/elsewhere.exe")));
    {
        test::MessageAnswer messages;
        QTest::mouseClick(ui().Createbmp, Qt::LeftButton);
        ASSERT_FALSE(messages.seen.isEmpty());
        EXPECT_TRUE(messages.seen.back().startsWith("Break: ")) << messages.seen.join('\n').toStdString();
    }
    EXPECT_EQ(states(), before);
    // Mended, the build is made again from the same window.
    ASSERT_TRUE(QFile::rename(dir.file("Iview/elsewhere.exe"), dir.file("Iview/i_view32.exe")));
    test::MessageAnswer messages;
    QTest::mouseClick(ui().Createbmp, Qt::LeftButton);
    EXPECT_TRUE(messages.seen.isEmpty()) << messages.seen.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(dir.file("Isar corner.bat")));
}

TEST_F(Form1Runs, TheVerificationWindowLetsTheUserGoOn) {
    service.answer(15, 17424, 11360, {"virus", "jpeg"});
    int shown = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* form3 = form->findChild<Form3*>("Form3");
        if (!form3 || !form3->isVisible()) return;
        ++shown;
        QTest::mouseClick(form3->Command1, Qt::LeftButton);
    });
    answer.start(20);
    QTest::mouseClick(ui().download, Qt::LeftButton);

    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->findChild<Form3*>("Form3")->isVisible());
    EXPECT_EQ(beeps.front(), std::make_pair(800, 500));
    EXPECT_TRUE(QFile::exists(dir.file("TilesCache/15_17424_11360.jpg")));
    EXPECT_TRUE(ui().Createbmp->isEnabled());  // the run went on to its end
}

TEST_F(Form1Runs, ClosingTheWindowDuringARunEndsTheProgram) {
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    QTest::mouseClick(ui().download, Qt::LeftButton);
    EXPECT_EQ(ended, 1);
    form->show();
    form->close();  // without a run the window just closes
    EXPECT_EQ(ended, 1);
}

TEST_F(Form1Runs, TheBuildLeavesOnlySelectKml) {
    QTest::mouseClick(ui().download, Qt::LeftButton);
    ASSERT_TRUE(ui().Createbmp->isEnabled());
    test::MessageAnswer messages;
    QTest::mouseClick(ui().Createbmp, Qt::LeftButton);
    EXPECT_TRUE(messages.seen.isEmpty()) << messages.seen.join('\n').toStdString();

    EXPECT_TRUE(QFile::exists(dir.file("Isar corner.bat")));
    // The end of the build is told in the notice (every tile came, so none is white).
    const auto* label = form->findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Isar corner.bat written");
    EXPECT_TRUE(ui().google->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{ui().download, ui().Createbmp, ui().delete_, ui().Text1,
                                                      ui().Text2, ui().Text3, ui().Text4, ui().Text5}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_EQ(ui().Text7->text(), "0");
    EXPECT_TRUE(ui().rand->isEnabled());
    EXPECT_TRUE(ui().quality->isEnabled());
}

}  // namespace
}  // namespace ts
