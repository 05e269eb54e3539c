// The road of one scenery through the main window, with real clicks: import, a download that is
// cancelled by a click on the window's background and resumed, a refusal page answered in the
// verification window, the build, then the batch file run with the compiler stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "fake_tile_service.h"
#include "gui/form1.h"
#include "gui/form3.h"
#include "message_answer.h"
#include "program_dir.h"
#include "qt_print.h"
#include "road.h"

namespace ts {
namespace {

class GuiRoad : public ::testing::Test {
protected:
    GuiRoad() {
        WindowServices services;
        services.opendialog = [this](QWidget*) { return kml; };
        services.beep = [](int, int) {};
        services.pause = [this](int) {
            if (const auto* label = form->findChild<QLabel*>("Label1"); label && label->isVisible()) {
                notices << label->text();
            }
        };
        services.endProgram = [this] { ++ended; };
        form = std::make_unique<Form1>(std::move(services));
    }

    const Form1Controls& ui() const { return form->controls(); }
    int cachedTiles() const { return QDir(dir.file("TilesCache")).entryList({"*.jpg"}, QDir::Files).size(); }
    void clickBackground() { QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10)); }
    QStringList enabledCommands() const {
        QStringList on;
        for (QWidget* w : std::initializer_list<QWidget*>{ui().google, ui().download, ui().Createbmp, ui().delete_}) {
            if (w->isEnabled()) on << w->objectName();
        }
        return on;
    }

    test::ProgramDir dir{"SERVICE=google.com VERSION=v=55\r\nCOMPRESSION=85\r\nBORDER=1\r\nCONNECTIONS=1"};
    test::FakeTileService service;
    QTemporaryDir kmlDir;
    QString kml = test::writeKml(kmlDir.path(), "Isar", 11.43, 48.22, 11.44, 48.21);
    std::unique_ptr<Form1> form;
    QStringList notices;
    int ended = 0;
};

TEST_F(GuiRoad, FromKmlToSceneryWithACancelAResumeAndAHumanCheck) {
    ASSERT_TRUE(service.started());
    ASSERT_TRUE(form->load(dir.path()));
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(enabledCommands(), (QStringList{"google", "delete"}));

    // Import.
    QTest::mouseClick(ui().google, Qt::LeftButton);
    EXPECT_EQ(ui().Text5->text(), "Isar");
    EXPECT_EQ(ui().Text7->text(), " 164");
    EXPECT_EQ(enabledCommands(), (QStringList{"google", "download", "delete"}));
    EXPECT_TRUE(ui().download->hasFocus());

    // Download, cancelled by a click on the background once ten tiles are in the cache.
    QTimer watch;
    QString countAtClick;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (countAtClick.isEmpty() && cachedTiles() >= 10) {
            countAtClick = ui().Text7->text();
            clickBackground();
        }
    });
    watch.start(1);
    QTest::mouseClick(ui().download, Qt::LeftButton);
    watch.stop();
    ASSERT_FALSE(countAtClick.isEmpty());
    const QStringList first = service.requestedTiles();
    EXPECT_EQ(form->state().resumeat, countAtClick.trimmed().toInt());
    EXPECT_EQ(enabledCommands(), (QStringList{"google", "download"}));
    EXPECT_TRUE(ui().download->hasFocus());
    EXPECT_EQ(notices, QStringList{"Download cancelled"});
    notices.clear();

    // The resumed run meets a refusal page, answered in the verification window.
    service.reset();
    service.answer(14, 8710, 5678, {"virus", "jpeg"});
    int checks = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* form3 = form->findChild<Form3*>("Form3");
        if (!form3 || !form3->isVisible()) return;
        ++checks;
        QTest::mouseClick(form3->Command1, Qt::LeftButton);
    });
    answer.start(20);
    QTest::mouseClick(ui().download, Qt::LeftButton);
    answer.stop();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(notices, (QStringList{"Download Zoom=15 ok !", "Download Zoom=14 ok !", "Download Zoom=13 ok !"}));
    EXPECT_EQ(form->state().tilesleft, 0);
    EXPECT_EQ(enabledCommands(), (QStringList{"google", "Createbmp"}));
    EXPECT_EQ(form->focusWidget(), ui().Createbmp);

    // The resumed run skipped what the first had done and fetched nothing twice but the refused tile:
    // two downloads, and the verification window loaded its address before and after the check.
    QStringList second = service.requestedTiles();
    second.removeIf([](const QString& tile) { return tile.startsWith('-'); });  // the browser's own requests
    for (const QString& tile : second) EXPECT_FALSE(first.contains(tile)) << tile.toStdString();
    QSet<QString> all(first.begin(), first.end());
    all.unite(QSet<QString>(second.begin(), second.end()));
    EXPECT_EQ(all.size(), 160);
    EXPECT_EQ(second.count("14/8710/5678"), 4);
    EXPECT_EQ(cachedTiles(), 160);

    // Build.
    test::MessageAnswer messages;
    QTest::mouseClick(ui().Createbmp, Qt::LeftButton);
    EXPECT_TRUE(messages.seen.isEmpty()) << messages.seen.join('\n').toStdString();
    EXPECT_EQ(enabledCommands(), QStringList{"google"});
    EXPECT_EQ(ui().Text7->text(), "0");
    EXPECT_FALSE(ui().Text1->isEnabled());
    EXPECT_FALSE(ui().Text5->isEnabled());

    // Outside the tool: the batch file compiles every block into the scenery folder.
    const test::ProgramRun batch = test::runBatch(dir, "Isar");
    ASSERT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    EXPECT_EQ(QDir(dir.file("Isar/Scenery")).entryList({"*.bgl"}, QDir::Files).size(), 61);
    EXPECT_TRUE(QFile::exists(dir.file("Isar_Exc.kml")));
    EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace ts
