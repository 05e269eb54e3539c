/*
 * Checks the area-mode entry of the preview's context menu: it is checkable, it starts from AREA
 * in maps.ini, and each toggle rewrites AREA and recounts the imported area. The fixture opens a
 * one-block window in polygon mode. The menu is opened by sending a synthetic context-menu event
 * to Picture1, the check state is read, and the menu is hidden again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>

#include "gui/area_mode_entry.h"
#include "gui/form1.h"
#include "gui/preview_menu.h"
#include "one_block_window.h"
#include "qt_print.h"

namespace ts {
namespace {

class AreaModeEntryTest : public test::OneBlockWindow {
protected:
    AreaModeEntryTest() : OneBlockWindow("SERVICE=google.com VERSION=v=55\r\nBORDER=0\r\nAREA=polygon\r\n") {}

    // The entry is found by its text; nullptr when the menu has no such action.
    QAction* entry() const {
        for (QAction* action : form->previewMenu().menu().actions()) {
            if (action->text() == areaModeEntryText) return action;
        }
        return nullptr;
    }
    bool checkedWhenOpened() {
        // The event carries both the local position and its global counterpart.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100),
                                ui().Picture1->mapToGlobal(QPoint(100, 100)));
        QCoreApplication::sendEvent(ui().Picture1, &event);
        const bool checked = entry()->isChecked();
        // Hiding the menu lets the next call open it fresh.
        form->previewMenu().menu().hide();
        return checked;
    }
};

TEST_F(AreaModeEntryTest, ShowsTheModeOfMapsIniAndRemembersTheChoice) {
    ASSERT_NE(entry(), nullptr);
    EXPECT_TRUE(entry()->isCheckable());
    EXPECT_TRUE(checkedWhenOpened());
    // A triangle closed by repeating its first point; in box mode its bounding box covers more
    // tiles.
    dir.write("Square.kml",
              "<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>11.43,48.2 11.44,48.2 "
              "11.44,48.19 11.43,48.2</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>");
    kml = dir.file("Square.kml");
    importArea();
    // The count in polygon mode, kept for comparison after the toggles.
    const QString polygonCount = ui().Text7->text();

    EXPECT_EQ(ui().choices->text(), QString::fromUtf8("Imagery: google.com \u00b7 polygon area"));
    entry()->trigger();  // off: box mode, counted anew
    EXPECT_FALSE(checkedWhenOpened());
    EXPECT_EQ(ui().choices->text(), QString::fromUtf8("Imagery: google.com \u00b7 box area"));
    EXPECT_TRUE(dir.read("maps.ini").contains("AREA=box\r\n"));
    EXPECT_FALSE(dir.read("maps.ini").contains("polygon"));
    // The box count differs from the triangle's, which shows that the toggle recounted.
    EXPECT_NE(ui().Text7->text(), polygonCount);

    entry()->trigger();
    EXPECT_TRUE(checkedWhenOpened());
    EXPECT_TRUE(dir.read("maps.ini").contains("AREA=polygon\r\n"));
    // Back in polygon mode, the count matches the first one exactly.
    EXPECT_EQ(ui().Text7->text(), polygonCount);
}

}  // namespace
}  // namespace ts
