#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "fake_tile_service.h"
#include "gui/form1.h"
#include "program_dir.h"

namespace ts::test {

// The main window, shown and active, over a program directory whose maps.ini is `mapsIni`, with
// the fake tile service and a KML file of one point that the open dialog gives: importing it
// makes a one-block area of 64 tiles (17424..17431 by 11360..11367 at zoom 15).
class OneBlockWindow : public ::testing::Test {
protected:
    explicit OneBlockWindow(const QString& mapsIni) : dir(mapsIni) {
        WindowServices services;
        services.opendialog = [this](QWidget*) { return kml; };
        services.beep = [this](int hertz, int milliseconds) { beeps.push_back({hertz, milliseconds}); };
        // The notice's pause: the moment a test acts "during" a notice.
        services.pause = [this](int) {
            if (duringNotice) duringNotice();
        };
        services.endProgram = [this] { ++ended; };
        form = std::make_unique<Form1>(std::move(services));
    }

    void SetUp() override {
        ASSERT_TRUE(service.started());
        kml = dir.file("Isar corner.kml");
        dir.write("Isar corner.kml", "<kml><Point><coordinates>11.43,48.2,0</coordinates></Point></kml>");
        ASSERT_TRUE(form->load(dir.path()));
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    const Form1Controls& ui() const { return form->controls(); }
    void importArea() { QTest::mouseClick(ui().google, Qt::LeftButton); }

    ProgramDir dir;
    FakeTileService service;
    QString kml;
    std::unique_ptr<Form1> form;
    std::vector<std::pair<int, int>> beeps;
    std::function<void()> duringNotice;
    int ended = 0;
};

}  // namespace ts::test
