/*
 * Runs the window's preview context menu against a one-block area and the fake tile service. The
 * fixture's helpers open the menu by a synthetic context-menu event and choose entries from it.
 * The tests check when the entries are enabled and that the keyboard and a right press during a
 * run open the menu. They also cover the overview window, the re-fetch of filled tiles and the
 * choice of imagery provider, through the tile requests, cache files, filled-tile record, messages
 * and window titles that result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "core/cache/filled_tiles.h"
#include "core/tiles/overview.h"
#include "gui/form1.h"
#include "gui/overview_window.h"
#include "gui/preview_menu.h"
#include "message_answer.h"
#include "one_block_window.h"
#include "qt_print.h"

namespace ts {
namespace {

// The context menu of the preview over a one-block area (64 tiles, 17424..17431 by
// 11360..11367) downloaded from the fake tile service.
class PreviewMenuTest : public test::OneBlockWindow {
protected:
    // The service line names google.com, which the provider submenu and the choices label later
    // show as the maps.ini service.
    PreviewMenuTest() : OneBlockWindow("SERVICE=google.com VERSION=v=55\r\nBORDER=0") {}

    PreviewMenu& menu() const { return form->previewMenu(); }

    // Opens the menu as a right click on the preview does; true when it shows.
    bool openMenu() {
        // The event is sent synchronously, so the menu's visibility is read as soon as the preview
        // has handled it. Hiding it again leaves the menu closed for the next call.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100),
                                ui().Picture1->mapToGlobal(QPoint(100, 100)));
        QCoreApplication::sendEvent(ui().Picture1, &event);
        const bool shown = menu().menu().isVisible();
        menu().menu().hide();
        return shown;
    }
    void choose(QAction* action) {
        ASSERT_TRUE(openMenu());
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QCoreApplication::processEvents();  // the entry runs once the menu has closed
    }
    // The set of tiles the cache under TilesCache/ records as filled; it is empty when no tile was
    // filled.
    std::set<Tile> recorded() const { return readFilled(dir.file("TilesCache/")); }
};

TEST_F(PreviewMenuTest, ItsEntriesAreEnabledWheneverThereIsAnAreaAndNoRun) {
    auto* providers = menu().menu().findChild<QMenu*>("ProviderMenu");
    ASSERT_NE(providers, nullptr);
    // The overview, the re-fetch and the provider's entry, as the menu opens.
    const auto entries = [&] {
        EXPECT_TRUE(openMenu());
        // The overview and re-fetch entries must always share one enabled state, so the returned
        // pair carries only the overview's state beside the provider submenu's.
        EXPECT_EQ(menu().showOverview()->isEnabled(), menu().refetchFilled()->isEnabled());
        return std::pair(menu().showOverview()->isEnabled(), providers->isEnabled());
    };
    EXPECT_EQ(entries(), std::pair(false, true));  // after start-up: no area yet
    importArea();
    EXPECT_EQ(entries(), std::pair(true, true));
    std::pair<bool, bool> duringRun;
    // duringNotice runs from the notice's pause, so this samples the entries in the middle of the
    // download run.
    duringNotice = [&] { duringRun = entries(); };
    QTest::mouseClick(ui().download, Qt::LeftButton);
    EXPECT_EQ(duringRun, std::pair(false, false));
    duringNotice = nullptr;
    // After a complete run, when the overview tells what came, and after a build.
    ASSERT_TRUE(ui().Createbmp->isEnabled());
    EXPECT_EQ(entries(), std::pair(true, true));
    test::MessageAnswer messages;
    QTest::mouseClick(ui().Createbmp, Qt::LeftButton);
    EXPECT_EQ(entries(), std::pair(true, true));
    importArea();
    EXPECT_EQ(entries(), std::pair(true, true));
}

TEST_F(PreviewMenuTest, ShiftF10AndTheMenuKeyOpenItFromTheKeyboard) {
    importArea();
    for (const QKeySequence& keys : {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        QTest::keySequence(form.get(), keys);
        EXPECT_TRUE(menu().menu().isVisible()) << keys.toString().toStdString();
        const QRect preview(ui().Picture1->mapToGlobal(QPoint(0, 0)), ui().Picture1->size());
        // The menu's top-left position must fall inside the preview's rectangle in screen
        // coordinates, so the keyboard places it over the preview.
        EXPECT_TRUE(preview.contains(menu().menu().pos())) << keys.toString().toStdString();
        menu().menu().hide();
    }
}

TEST_F(PreviewMenuTest, ARightPressOnThePreviewDuringARunOpensTheMenuWithoutCancelling) {
    // The preview is a disabled control: a left press on it is a press on the background.
    std::vector<std::pair<Qt::MouseButton, bool>> stillRunning;
    bool menuShown = false;
    importArea();
    // The zero-delay timer fires only once the download run processes events, so the presses land
    // during the run. The right press comes first because the left press cancels the run.
    QTimer::singleShot(0, form.get(), [&] {
        const QPoint at = ui().Picture1->mapTo(form.get(), QPoint(20, 20));
        for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
            QTest::mouseClick(form->windowHandle(), button, {}, at);
            stillRunning.emplace_back(button, !form->state().cancel);
            if (button == Qt::RightButton) menuShown = menu().menu().isVisible();
            menu().menu().hide();
        }
    });
    QTest::mouseClick(ui().download, Qt::LeftButton);
    EXPECT_EQ(stillRunning,
              (std::vector<std::pair<Qt::MouseButton, bool>>{{Qt::RightButton, true}, {Qt::LeftButton, false}}));
    EXPECT_TRUE(menuShown);
    EXPECT_FALSE(ui().Createbmp->isEnabled());  // the left press cancelled the run
}

TEST_F(PreviewMenuTest, ShowOverviewOpensTheAreasPictureInAWindowThatFitsTheScreen) {
    // The zoom-14 tile is the parent of the zoom-15 one: 17429/2 rounds down to 8714 and 11365/2
    // to 5682. With both not found there is nothing to fill from, and the title counts the tile as
    // missing, not filled.
    service.answer(15, 17429, 11365, {"notfound"});
    service.answer(14, 8714, 5682, {"notfound"});
    importArea();
    QTest::mouseClick(ui().download, Qt::LeftButton);
    importArea();
    EXPECT_EQ(form->overviewWindow(), nullptr);

    choose(menu().showOverview());
    OverviewWindow* window = form->overviewWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Overview of Isar corner: 64 tiles: 63 whole, 0 filled, 1 missing");
    const QImage shown = window->shownPicture();
    // Eight tiles of 16 pixels each make at least 128 pixels of width.
    ASSERT_GE(shown.width(), 128);
    // Tile 17429 by 11365 is column 5 and row 5 of the area (17429-17424, 11365-11360), and its
    // cell's centre is pixel 5*16+8 = 88. Its left neighbour in column 4 came whole.
    EXPECT_EQ(shown.pixel(5 * 16 + 8, 5 * 16 + 8), overviewMissing);
    EXPECT_NE(shown.pixel(4 * 16 + 8, 5 * 16 + 8), overviewMissing);

    // A picture larger than the screen is scaled down to fit it, keeping its shape.
    QImage large(4096, 2048, QImage::Format_RGB32);
    large.fill(Qt::gray);
    window->showPicture(large, "large");
    const QSize room = form->screen()->availableGeometry().size();
    EXPECT_LE(window->frameGeometry().width(), room.width());
    EXPECT_LE(window->frameGeometry().height(), room.height());
    // 4096 by 2048 is a ratio of 2, which must survive the scaling within 0.02.
    EXPECT_NEAR(double(window->shownPicture().width()) / window->shownPicture().height(), 2.0, 0.02);
}

TEST_F(PreviewMenuTest, FetchFilledTilesAgainRunsTheDownloadOfTheWholeAreaAfterRemovingThem) {
    // Only the zoom-15 tile is answered "notfound" here, so it is filled and recorded, unlike the
    // missing tile of the overview test.
    service.answer(15, 17426, 11363, {"notfound"});
    importArea();
    QTest::mouseClick(ui().download, Qt::LeftButton);
    ASSERT_EQ(recorded(), (std::set<Tile>{{15, 17426, 11363}}));

    // A new import; a cancelled resume point would skip tiles, the re-fetch starts at the first.
    importArea();
    // A resume point of 3 would skip the first three tiles. The re-fetch must ignore it, and the
    // reset clears the request log so only the re-fetch's requests are counted.
    form->state().resumeat = 3;
    service.reset();
    test::MessageAnswer answer;
    choose(menu().refetchFilled());
    EXPECT_EQ(service.requestedTiles(), QStringList{"15/17426/11363"});
    EXPECT_EQ(dir.read("TilesCache/15_17426_11363.jpg"), service.tileJpeg(15, 17426, 11363));
    // The tile came whole this time, so it is taken out of the filled record.
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(ui().Createbmp->isEnabled());  // a complete run
    EXPECT_EQ(
        answer.seen,
        QStringList{"Fetch filled tiles again: Filled tiles fetched again: 1 (1 whole, 0 filled again, 0 missing)"});
}

// The window chooses a provider without maps.ini, downloads into its cache and shows its
// attribution while it does.
TEST_F(PreviewMenuTest, ItsProviderEntryChoosesTheImageryProviderOfTheNextRuns) {
    dir.write("providers/ortho.json",
              R"({"id": "ortho", "name": "Ortho", "url": "http://provider.test/xyz/{z}/{x}/{y}.jpg",
        "attribution": {"text": "Ortho contributors"}})");
    // A provider file without "url" is still listed, disabled, with the reason in its text.
    dir.write("providers/broken.json", R"({"name": "no address"})");
    auto* providers = menu().menu().findChild<QMenu*>("ProviderMenu");
    ASSERT_NE(providers, nullptr);
    EXPECT_EQ(ui().choices->text(), QString::fromUtf8("Imagery: google.com \u00b7 box area"));
    // The entries are read only after aboutToShow is emitted, as when the submenu opens.
    Q_EMIT providers->aboutToShow();
    QStringList entries;
    QAction* ortho = nullptr;
    for (QAction* action : providers->actions()) {
        // Each entry is written as its text, then " (disabled)" when disabled and " *" when
        // checked. The maps.ini service is the checked one until another is chosen.
        entries << action->text() + (action->isEnabled() ? "" : " (disabled)") + (action->isChecked() ? " *" : "");
        if (action->data().toString() == "ortho") ortho = action;
    }
    EXPECT_EQ(entries, (QStringList{"Service of maps.ini (google.com) *", "broken.json: has no \"url\" (disabled)",
                                    "Ortho (ortho)"}));
    ASSERT_NE(ortho, nullptr);
    ortho->trigger();
    QCoreApplication::processEvents();
    ASSERT_FALSE(form->state().source.builtin);
    EXPECT_EQ(form->state().source.row.id, "ortho");

    importArea();
    const QString title = form->windowTitle();
    QString during;
    duringNotice = [&] { during = form->windowTitle(); };
    EXPECT_EQ(ui().choices->text(), QString::fromUtf8("Imagery: Ortho \u00b7 box area"));
    QTest::mouseClick(ui().download, Qt::LeftButton);
    // During the run the title carries the provider's attribution text, and afterwards it is back
    // to what it was.
    EXPECT_EQ(during, title + " - Imagery: Ortho contributors");
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(service.requestedTiles().size(), 64);
    EXPECT_EQ(service.requests().front().service, "provider.test");
    // Tiles of a chosen provider go into a subfolder of the cache named by its id.
    EXPECT_EQ(dir.read("TilesCache/ortho/15_17424_11360.jpg"), service.tileJpeg(15, 17424, 11360));
}

}  // namespace
}  // namespace ts
