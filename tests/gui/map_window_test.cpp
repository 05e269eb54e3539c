#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "core/app/paths.h"
#include "core/import/kml_polygons.h"
#include "core/import/picked_area.h"
#include "core/platform/web_session.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/services.h"
#include "gui/form1.h"
#include "gui/form3.h"
#include "gui/map_window.h"
#include "gui/preview_menu.h"
#include "message_answer.h"
#include "one_block_window.h"
#include "qt_print.h"

namespace ts {
namespace {

// Runs the event loop until `done` holds or the time is up; whether it held.
bool waitFor(const std::function<bool()>& done, int milliseconds = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QTest::qWait(10);
    }
    return true;
}

// Answers the area's name dialog each time it shows: types the next of `names` over the
// proposal (or keeps it for an empty one) and presses Return; once they are used up, cancels.
// Records what each dialog proposed and said.
class NameAnswer {
public:
    explicit NameAnswer(QString name = {}) : NameAnswer(QStringList{name}) {}
    explicit NameAnswer(QStringList names) : names_(std::move(names)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            proposed << dialog->textValue();
            said << dialog->labelText();
            where << dialog->frameGeometry();
            if (proposed.size() > names_.size()) {
                dialog->reject();
                return;
            }
            const QString name = names_[proposed.size() - 1];
            auto* edit = dialog->findChild<QLineEdit*>();
            if (!name.isEmpty() && edit) {
                edit->selectAll();
                QTest::keyClicks(edit, name);
            }
            QTest::keyClick(edit ? static_cast<QWidget*>(edit) : dialog, Qt::Key_Return);
        });
        timer_.start(10);
    }
    QStringList proposed;
    QStringList said;
    QList<QRect> where;  // the dialog on the screen

private:
    QStringList names_;
    QTimer timer_;
};

// The map window over the main window of a program directory, with the fake tile service. The
// main window's KML import (the open dialog gives the one-point file) makes a one-block area.
class MapWindowTest : public test::OneBlockWindow {
protected:
    explicit MapWindowTest(const QString& mapsIni = "SERVICE=google.com VERSION=v=55\r\nBORDER=0")
        : OneBlockWindow(mapsIni) {}

    MapWindow& openMap() {
        // Ctrl+M is a shortcut of the main window: it must be the active one.
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
        if (!form->mapWindow()) throw std::runtime_error("the map window did not open");
        return *form->mapWindow();
    }
    MapCanvas& canvas() { return form->mapWindow()->canvas(); }
    test::MessageAnswer messages;  // "Select KML" in polygon mode says that a point is no polygon
    bool settled() {
        return waitFor([this] { return form->mapWindow()->tiles().settled(); });
    }

    void click(QPoint at) { QTest::mouseClick(&canvas(), Qt::LeftButton, {}, at); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(&canvas(), Qt::LeftButton, modifiers, from);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(&canvas(), from + (to - from) * i / 4);
        QTest::mouseRelease(&canvas(), Qt::LeftButton, modifiers, to);
    }
    void wheel(QPoint at, int delta) {
        QWheelEvent event(at, canvas().mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas(), &event);
    }
    void key(Qt::Key k) { QTest::keyClick(&canvas(), k); }
    // A polygon through these points, closed with a double click on the last.
    void polygon(const std::vector<QPoint>& points) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) click(points[i]);
        QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, points.back());
    }
    GeoPoint geoAt(QPoint at) { return canvas().view().geoOf(at.x(), at.y()); }
    QString status() { return form->mapWindow()->statusLine().text(); }
    // The count the map's line shows: the number after "Tiles:".
    QString shownCount() {
        const QString line = form->mapWindow()->countLine().text();
        return line.section(QLatin1Char(' '), 1, 1);
    }
    bool anyAreaWritten() { return QDir(dir.file("areas")).exists() && !QDir(dir.file("areas")).isEmpty(); }
    QStringList fields() {
        return {ui().Text1->text(), ui().Text2->text(), ui().Text3->text(),
                ui().Text4->text(), ui().Text5->text(), ui().Text7->text()};
    }
};

TEST_F(MapWindowTest, OpensWithCtrlMAndFromThePreviewMenuOnTheWholeWorld) {
    MapWindow& map = openMap();
    EXPECT_TRUE(map.isVisible());
    EXPECT_TRUE(map.windowTitle().startsWith("Pick area")) << map.windowTitle().toStdString();
    EXPECT_EQ(canvas().view().zoom, 2);
    const GeoPoint middle = geoAt(QPoint(canvas().width() / 2, canvas().height() / 2));
    EXPECT_NEAR(middle.lon, 0, 1e-6);
    EXPECT_NEAR(middle.lat, 0, 1e-6);
    map.close();
    EXPECT_FALSE(map.isVisible());

    // The preview's context menu has the entry too, enabled before any area.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), ui().Picture1->mapToGlobal(QPoint(50, 50)));
    QCoreApplication::sendEvent(ui().Picture1, &event);
    QAction* entry = nullptr;
    for (QAction* action : form->previewMenu().menu().actions()) {
        if (action->text() == QString::fromUtf8("Pick area on map\u2026")) entry = action;
    }
    form->previewMenu().menu().hide();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(map.isVisible());
}

TEST_F(MapWindowTest, TilesComeThroughTheSessionIntoTheDownloadsCacheAndAreNotFetchedAgain) {
    // The service gives a session cookie with its first answer, as a guarded one does.
    service.behave({0, 0, 100000});
    importArea();
    ASSERT_EQ(ui().Text7->text(), " 64");
    MapWindow& map = openMap();
    ASSERT_TRUE(settled());
    // It opened on the area, at the finest zoom that shows it whole.
    EXPECT_EQ(canvas().view().zoom, 13);
    const QPoint middle(canvas().width() / 2, canvas().height() / 2);
    key(Qt::Key_Plus);
    key(Qt::Key_Plus);
    EXPECT_EQ(canvas().view().zoom, 15);
    ASSERT_TRUE(settled());

    const auto requests = service.requests();
    ASSERT_FALSE(requests.empty());
    std::set<QString> mapTiles;
    for (const auto& r : requests) {
        EXPECT_EQ(r.agent, browserUserAgent());
        EXPECT_EQ(r.service, "google.com");
        mapTiles.insert(r.tile());
    }
    // Every request after the first carries the cookie the service set, and the session kept it.
    EXPECT_FALSE(requests.front().cookies.contains("FAKE_SESSION"));
    for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_TRUE(requests[i].cookies.contains("FAKE_SESSION")) << i;
    QFile cookies(Paths(dir.path()).cookieFile());
    ASSERT_TRUE(cookies.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cookies.readAll().contains("FAKE_SESSION"));
    // The map's zoom-15 tiles of the area lie in the download's cache under its names.
    int inBlock = 0;
    for (const QString& tile : mapTiles) {
        const QStringList zxy = tile.split('/');
        EXPECT_TRUE(
            QFile::exists(dir.file("TilesCache/" + Paths::tileName(zxy[0].toInt(), zxy[1].toInt(), zxy[2].toInt()))));
        if (zxy[0] == "15" && zxy[1].toInt() >= 17424 && zxy[1].toInt() <= 17431 && zxy[2].toInt() >= 11360 &&
            zxy[2].toInt() <= 11367) {
            ++inBlock;
        }
    }
    ASSERT_GT(inBlock, 0);
    (void)middle;

    // The download asks only for the area's tiles the map did not show.
    map.close();
    service.reset();
    QTest::mouseClick(ui().download, Qt::LeftButton);
    const QStringList downloaded = service.requestedTiles();
    EXPECT_EQ(downloaded.size(), 64 - inBlock);
    for (const QString& tile : downloaded) EXPECT_EQ(mapTiles.count(tile), 0u) << tile.toStdString();
}

class MapPaced : public MapWindowTest {
protected:
    void SetUp() override {
        // The test program directory asks at full speed unless told otherwise.
        dir.write("maps.ini", "SERVICE=google.com VERSION=v=55\r\nBORDER=0\r\nRATE=8\r\n");
        MapWindowTest::SetUp();
    }
};

TEST_F(MapPaced, TheMapAsksAtTheDownloadsPace) {
    ASSERT_EQ(form->state().source.net.rate, 8);
    openMap();
    ASSERT_TRUE(settled());
    const auto requests = service.requests();
    ASSERT_GE(requests.size(), 8u);
    // RATE=8: at most 5 requests within half a second (4 intervals of 125 ms), and room for two
    // arrivals a busy machine held back; without the pace they would all come at once.
    EXPECT_LE(test::FakeTileService::mostWithin(requests, 0.5), 5 + 2);
}

TEST_F(MapPaced, AnAreaWhoseDownloadTakesDaysSaysSoBeforeItIsUsed) {
    openMap();
    // Most of Europe and Africa's north at zoom 2: millions of tiles, 8 a second.
    drag({400, 150}, {620, 300}, Qt::ShiftModifier);
    const double tiles = shownCount().toDouble();
    ASSERT_GT(tiles, 8 * 86400 * 10);
    const QString days = QString::number(std::round(tiles / 8 / 86400));
    EXPECT_EQ(status(), "Return or \"Use area\" uses this area. Its download takes about " + days + " days at RATE 8.");
}

TEST_F(MapWindowTest, WhileTheMainWindowDownloadsTheMapFetchesNothing) {
    importArea();
    openMap();
    ASSERT_TRUE(settled());
    service.reset();
    // During the run the user zooms out: the map's new tiles wait for the run's end.
    int mapRequestsDuringRun = -1;
    QTimer::singleShot(0, &canvas(), [&] {
        key(Qt::Key_Minus);
        QTest::qWait(300);
        mapRequestsDuringRun = 0;
        for (const auto& r : service.requests()) mapRequestsDuringRun += r.z != 15;
    });
    QTest::mouseClick(ui().download, Qt::LeftButton);
    EXPECT_EQ(mapRequestsDuringRun, 0);
    ASSERT_TRUE(settled());
    int mapRequests = 0;
    for (const auto& r : service.requests()) mapRequests += r.z == 12;
    EXPECT_GT(mapRequests, 0);
}

TEST_F(MapWindowTest, ATileTheServiceHasNotIsAGreySquareAndTheMapGoesOn) {
    service.answer(2, 1, 1, {"status:404"});
    service.answer(2, 2, 1, {"nothing"});
    openMap();
    ASSERT_TRUE(settled());
    MapTiles& tiles = form->mapWindow()->tiles();
    EXPECT_TRUE(tiles.failed({2, 1, 1}));
    EXPECT_TRUE(tiles.failed({2, 2, 1}));
    EXPECT_NE(tiles.picture({2, 1, 2}), nullptr);
    EXPECT_NE(tiles.picture({2, 2, 2}), nullptr);
    const QImage shown = canvas().grab().toImage();
    const PixelPoint inside = canvas().view().screenOf(PixelPoint{1.5 * 256, 1.5 * 256});
    EXPECT_EQ(shown.pixelColor(int(inside.x), int(inside.y)), QColor(128, 128, 128));
    const PixelPoint good = canvas().view().screenOf(PixelPoint{1.5 * 256, 2.5 * 256});
    EXPECT_NE(shown.pixelColor(int(good.x), int(good.y)), QColor(128, 128, 128));
}

TEST_F(MapWindowTest, AHumanCheckOpensTheVerificationWindowAsADownloadDoes) {
    // After three tiles the service guards itself; the user presses "Continue Download" once it
    // has lifted the guard again.
    service.behave({0, 0, 3});
    bool checkShown = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* form3 = form->findChild<Form3*>("Form3");
        if (!form3 || !form3->isVisible()) return;
        checkShown = true;
        service.behave({0, 0, -1});
        QTest::mouseClick(form3->Command1, Qt::LeftButton);
    });
    user.start(20);
    openMap();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(checkShown);
    EXPECT_NE(std::find(beeps.begin(), beeps.end(), std::pair(800, 500)), beeps.end());
    // Every tile of the view came in the end: none is grey.
    for (const Tile& t : canvas().view().tiles()) EXPECT_FALSE(form->mapWindow()->tiles().failed(wrapped(t)));
}

TEST_F(MapWindowTest, DragArrowsWheelAndPlusMinusPanAndZoom) {
    openMap();
    const PixelPoint start = canvas().view().centre;
    drag({400, 300}, {300, 250});
    EXPECT_NEAR(canvas().view().centre.x, start.x + 100, 1e-9);
    EXPECT_NEAR(canvas().view().centre.y, start.y + 50, 1e-9);
    key(Qt::Key_Right);
    EXPECT_NEAR(canvas().view().centre.x, start.x + 228, 1e-9);

    // The wheel zooms about the point under the mouse.
    const QPoint at(200, 150);
    const GeoPoint before = geoAt(at);
    wheel(at, 120);
    EXPECT_EQ(canvas().view().zoom, 3);
    wheel(at, 240);
    EXPECT_EQ(canvas().view().zoom, 5);
    EXPECT_NEAR(geoAt(at).lon, before.lon, 1e-9);
    EXPECT_NEAR(geoAt(at).lat, before.lat, 1e-9);
    const PixelPoint centre = canvas().view().centre;
    key(Qt::Key_Down);
    EXPECT_NEAR(canvas().view().centre.y, centre.y + 128, 1e-9);
    key(Qt::Key_Minus);
    EXPECT_EQ(canvas().view().zoom, 4);
    key(Qt::Key_Plus);
    EXPECT_EQ(canvas().view().zoom, 5);
    // Never above 18, never below 2.
    for (int i = 0; i < 20; ++i) key(Qt::Key_Plus);
    EXPECT_EQ(canvas().view().zoom, 18);
    for (int i = 0; i < 20; ++i) key(Qt::Key_Minus);
    EXPECT_EQ(canvas().view().zoom, 2);
}

// Drawn at zoom 12 over Munich: the one-block area lies there.
class MapDrawing : public MapWindowTest {
protected:
    explicit MapDrawing(const QString& mapsIni = "SERVICE=google.com VERSION=v=55\r\nBORDER=1")
        : MapWindowTest(mapsIni) {}
    void SetUp() override {
        MapWindowTest::SetUp();
        if (HasFatalFailure()) return;
        importArea();
        openMap();
        key(Qt::Key_Minus);  // 12
        ASSERT_EQ(canvas().view().zoom, 12);
    }

    // Uses the drawn area under `name` (empty: the proposal) and returns the fields afterwards.
    void use(const QString& name = {}) {
        NameAnswer answer(name);
        key(Qt::Key_Return);
        proposed = answer.proposed;
        dialogAt = answer.where;
    }
    // The fields and state as "Select KML" makes them of the same file, from a fresh import.
    QStringList selectKml(const QString& file) {
        kml = file;
        for (QLineEdit* f : {ui().Text1, ui().Text2, ui().Text3, ui().Text4, ui().Text5, ui().Text7}) f->clear();
        importArea();
        return fields();
    }
    QStringList proposed;
    QList<QRect> dialogAt;
};

TEST_F(MapDrawing, ARectangleIsWrittenAsKmlAndImportedAsSelectKmlWould) {
    drag({300, 200}, {420, 290}, Qt::ShiftModifier);
    ASSERT_TRUE(canvas().closed());
    ASSERT_EQ(canvas().points().size(), 4u);
    const GeoPoint nw = geoAt({300, 200}), se = geoAt({420, 290});
    const QString count = shownCount();
    EXPECT_TRUE(form->mapWindow()->countLine().text().endsWith("in box mode"));
    EXPECT_GT(count.toInt(), 64);

    const QRect drawn(canvas().mapToGlobal(QPoint(300, 200)), canvas().mapToGlobal(QPoint(420, 290)));
    use();
    EXPECT_EQ(proposed, QStringList{"Area1"});
    // The name dialog leaves the drawn area in sight.
    ASSERT_EQ(dialogAt.size(), 1);
    EXPECT_FALSE(dialogAt[0].intersects(drawn));
    const QString file = dir.file("areas/Area1.kml");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(form->mapWindow()->isVisible());
    QFile kmlFile(file);
    ASSERT_TRUE(kmlFile.open(QIODevice::ReadOnly));
    const KmlPolygons read = kmlPolygons(QString::fromUtf8(kmlFile.readAll()));
    ASSERT_EQ(read.rings.size(), 1u);
    EXPECT_NEAR(read.rings[0].points[0].lon, nw.lon, 1e-9);
    EXPECT_NEAR(read.rings[0].points[0].lat, nw.lat, 1e-9);
    EXPECT_NEAR(read.rings[0].points[2].lon, se.lon, 1e-9);

    // The fields, the count and the commands are those of "Select KML" with the file.
    const QStringList afterMap = fields();
    EXPECT_EQ(afterMap[4], "Area1");
    EXPECT_EQ(afterMap[5].trimmed(), count);
    EXPECT_TRUE(ui().download->isEnabled());
    EXPECT_EQ(form->state().scenename, "Area1");
    EXPECT_EQ(selectKml(file), afterMap);

    // The next area is proposed under the next free name.
    openMap();
    drag({300, 200}, {420, 290}, Qt::ShiftModifier);
    use();
    EXPECT_EQ(proposed, QStringList{"Area2"});

    // An existing name: the file is replaced only once the user says so; "No" asks for a name again.
    const QByteArray area1 = dir.read("areas/Area1.kml");
    openMap();
    drag({500, 300}, {600, 380}, Qt::ShiftModifier);
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString asked;
        QTimer questions;
        QObject::connect(&questions, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(answer)) return;
            asked = box->text();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        questions.start(10);
        NameAnswer names("Area1");
        key(Qt::Key_Return);
        EXPECT_EQ(asked, QDir::toNativeSeparators(dir.file("areas/Area1.kml")) + " exists. Replace it with this area?");
        if (answer == QMessageBox::No) {
            ASSERT_EQ(names.said.size(), 2);  // asked again, then cancelled
            EXPECT_TRUE(names.said[1].startsWith("Not replaced: ")) << names.said[1].toStdString();
            EXPECT_EQ(dir.read("areas/Area1.kml"), area1);
        } else {
            EXPECT_NE(dir.read("areas/Area1.kml"), area1);
            EXPECT_EQ(form->state().scenename, "Area1");
        }
    }
}

class MapDrawingPolygonMode : public MapDrawing {
protected:
    MapDrawingPolygonMode() : MapDrawing("SERVICE=google.com VERSION=v=55\r\nAREA=polygon\r\nFEATHER=64") {}
};

TEST_F(MapDrawingPolygonMode, APolygonIsWrittenAndImportedWithItsTileCountAndBlocks) {
    // A thin sliver from north-west to south-east, over blocks of which only some hold it.
    click({300, 200});
    click({700, 450});
    click({900, 600});  // taken back
    key(Qt::Key_Backspace);
    EXPECT_EQ(canvas().points().size(), 2u);
    EXPECT_FALSE(canvas().closed());
    polygon({{690, 470}});
    ASSERT_TRUE(canvas().closed());
    ASSERT_EQ(canvas().points().size(), 3u);
    EXPECT_TRUE(form->mapWindow()->countLine().text().endsWith("in polygon mode"));
    const QString count = shownCount();

    // From zoom 11 the blocks it builds are tinted over the grid; only some blocks of its box.
    const QImage shown = canvas().grab().toImage();
    const PickedTiles picked = pickedTiles(pickedArea(canvas().points()).rings, {true, false, 0, 64});
    EXPECT_EQ(QString::number(picked.count), count);
    int built = 0;
    for (bool b : picked.blocks) built += b;
    EXPECT_GT(built, 0);
    EXPECT_LT(built, int(picked.blocks.size()));
    canvas().setPicked(std::nullopt);
    const QImage untinted = canvas().grab().toImage();
    const std::int32_t rows = (picked.area.ymax - picked.area.ymin + 1) / 8;
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < picked.blockColumns(); ++c) {
            const PixelPoint middle = canvas().view().screenOf(
                PixelPoint{(picked.area.xmin + 8 * c + 4) * 32.0, (picked.area.ymin + 8 * r + 4) * 32.0});
            const QPoint at(int(middle.x), int(middle.y));
            ASSERT_TRUE(shown.rect().contains(at));
            EXPECT_EQ(shown.pixel(at) != untinted.pixel(at), picked.builds(c, r)) << c << "," << r;
        }
    }
    canvas().setPicked(picked);

    use("Isar loop");
    const QString file = dir.file("areas/Isar loop.kml");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(form->state().area.size(), 1u);
    const QStringList afterMap = fields();
    EXPECT_EQ(afterMap[4], "Isar loop");
    EXPECT_EQ(afterMap[5].trimmed(), count);
    const AreaRings rings = form->state().area;
    EXPECT_EQ(selectKml(file), afterMap);
    EXPECT_EQ(form->state().area, rings);
}

TEST_F(MapDrawing, AClosedAreaStaysThroughClicksDoubleClicksAndTheClickThatBringsTheMapBack) {
    polygon({{300, 200}, {400, 200}, {350, 300}});
    ASSERT_TRUE(canvas().closed());
    const std::vector<GeoPoint> drawn = canvas().points();
    const QString count = form->mapWindow()->countLine().text();
    const auto kept = [&] { return canvas().closed() && canvas().points() == drawn; };

    click({100, 100});
    EXPECT_TRUE(kept());
    EXPECT_TRUE(status().startsWith("The area is closed")) << status().toStdString();
    // The user goes to the main window and comes back with a click on the map.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::setActiveWindow(form->mapWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->mapWindow()));
    click({600, 500});
    EXPECT_TRUE(kept());
    EXPECT_EQ(form->mapWindow()->countLine().text(), count);
    // A double click beside it zooms in, as on web maps, and leaves it as it is.
    const int zoom = canvas().view().zoom;
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, {120, 120});
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, {120, 120});
    EXPECT_EQ(canvas().view().zoom, zoom + 1);
    EXPECT_TRUE(kept());
    key(Qt::Key_Minus);

    // Escape and Backspace are taken back with Ctrl+Z, step by step.
    key(Qt::Key_Escape);
    EXPECT_TRUE(canvas().points().empty());
    EXPECT_EQ(form->mapWindow()->countLine().text(), "Tiles: no area drawn");
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(kept());
    EXPECT_EQ(form->mapWindow()->countLine().text(), count);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_EQ(form->mapWindow()->countLine().text(), "Tiles: the polygon is open (1 corner)");
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(kept());
    // A new area is drawn on purpose: Shift+drag; Ctrl+Z brings the old one back.
    drag({500, 400}, {600, 480}, Qt::ShiftModifier);
    EXPECT_EQ(canvas().points().size(), 4u);
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(kept());
}

TEST_F(MapDrawing, ADoubleClickOnAnEmptyMapZoomsInAndPlacesNoCorner) {
    const int zoom = canvas().view().zoom;
    const QPoint at(400, 300);
    const GeoPoint under = geoAt(at);
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, at);
    EXPECT_EQ(canvas().view().zoom, zoom + 1);
    EXPECT_NEAR(geoAt(at).lon, under.lon, 1e-9);
    EXPECT_TRUE(canvas().points().empty());
    EXPECT_EQ(form->mapWindow()->countLine().text(), "Tiles: no area drawn");
}

TEST_F(MapDrawing, CornersAreMovedAndInsertedByDraggingAndTheCountFollows) {
    drag({300, 200}, {420, 290}, Qt::ShiftModifier);
    ASSERT_EQ(canvas().points().size(), 4u);
    const std::vector<GeoPoint> rectangle = canvas().points();
    const QString count = shownCount();

    // The south-east corner, dragged far out: the area and its count grow.
    drag({420, 290}, {560, 420});
    ASSERT_EQ(canvas().points().size(), 4u);
    EXPECT_NEAR(canvas().points()[2].lon, geoAt({560, 420}).lon, 1e-9);
    EXPECT_NEAR(canvas().points()[2].lat, geoAt({560, 420}).lat, 1e-9);
    EXPECT_EQ(canvas().points()[0], rectangle[0]);
    EXPECT_TRUE(canvas().closed());
    EXPECT_GT(shownCount().toInt(), count.toInt());

    // The middle of the north side, dragged up, becomes a fifth corner between the first two.
    const QPoint middle(360, 200);
    drag(middle, {360, 120});
    ASSERT_EQ(canvas().points().size(), 5u);
    EXPECT_NEAR(canvas().points()[1].lat, geoAt({360, 120}).lat, 1e-9);
    EXPECT_EQ(canvas().points()[0], rectangle[0]);
    EXPECT_EQ(canvas().points()[2], rectangle[1]);

    // Each change is taken back, one at a time.
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(canvas().points().size(), 4u);
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(canvas().points(), rectangle);
    EXPECT_EQ(shownCount(), count);

    // A drag that starts beside the corners pans the map, as before.
    const PixelPoint centre = canvas().view().centre;
    drag({700, 500}, {650, 500});
    EXPECT_NEAR(canvas().view().centre.x, centre.x + 50, 1e-9);
    EXPECT_EQ(canvas().points(), rectangle);
}

TEST_F(MapDrawing, AClickOnTheFirstCornerClosesThePolygon) {
    click({300, 200});
    click({400, 200});
    click({350, 300});
    click({302, 201});
    EXPECT_TRUE(canvas().closed());
    EXPECT_EQ(canvas().points().size(), 3u);
}

TEST_F(MapDrawing, BadAreasAndNamesAreRefusedInTheStatusLineWithNothingWritten) {
    const QStringList before = fields();
    struct Case {
        const char* what;
        std::function<void()> draw;
        QString status;
    };
    const QString crossing = "Refused: a boundary crosses or touches itself.";
    const std::vector<Case> cases{
        {"two corners",
         [&] {
             polygon({{300, 200}, {400, 250}});
         },
         emptyAreaText},
        {"corners on a line",
         [&] {
             polygon({{300, 200}, {400, 200}, {500, 200}});
         },
         emptyAreaText},
        {"a flat rectangle",
         [&] {
             drag({300, 200}, {400, 200}, Qt::ShiftModifier);
         },
         emptyAreaText},
        {"a bow tie",
         [&] {
             polygon({{300, 200}, {450, 320}, {450, 200}, {300, 320}});
         },
         crossing},
        {"nothing drawn", [] {}, emptyAreaText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        key(Qt::Key_Escape);
        c.draw();
        NameAnswer answer("Never");
        key(Qt::Key_Return);  // uses the closed area
        QTest::qWait(30);
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(answer.proposed.isEmpty());
    }

    // Across the antimeridian: at zoom 2 with longitude 180 in the middle of the view.
    while (canvas().view().zoom > 2) key(Qt::Key_Minus);
    const int middle = canvas().width() / 2;
    const double shift = canvas().view().screenOf(PixelPoint{MapView::worldSize(2), 0}).x - middle;
    drag({middle, 300}, {middle - int(shift), 300});
    polygon({{middle - 60, 250}, {middle + 60, 250}, {middle, 330}});
    {
        NameAnswer answer("Never");
        key(Qt::Key_Return);
        EXPECT_EQ(status(), antimeridianText);
        EXPECT_TRUE(answer.proposed.isEmpty());
    }
    // Names against the scenery-name rules: the dialog says why and asks again, until cancelled.
    key(Qt::Key_Escape);
    polygon({{middle + 60, 250}, {middle + 160, 250}, {middle + 100, 330}});
    {
        NameAnswer answer(QStringList{"Isar:Loop", "CON"});
        key(Qt::Key_Return);
        ASSERT_EQ(answer.said.size(), 3);
        EXPECT_EQ(answer.said[0], "Name of the area and its scenery:");
        EXPECT_TRUE(answer.said[1].startsWith("Refused: Sceneryname contain invalid letters"))
            << answer.said[1].toStdString();
        EXPECT_TRUE(answer.said[1].contains("\":\" in \"Isar:Loop\"")) << answer.said[1].toStdString();
        EXPECT_TRUE(answer.said[2].contains("\"CON\"")) << answer.said[2].toStdString();
        EXPECT_EQ(answer.proposed.mid(1), (QStringList{"Isar:Loop", "CON"}));  // what was typed stays
    }
    EXPECT_TRUE(form->mapWindow()->isVisible());

    EXPECT_FALSE(anyAreaWritten());
    EXPECT_EQ(fields(), before);
}

TEST_F(MapDrawing, TheTileStatesOfTheCurrentAreaShowInTheOverviewsColours) {
    // The one-block area after a download of which the service has not two tiles: one is filled
    // from its parent, the other stays missing, as its parent is missing too.
    service.answer(15, 17424, 11360, {"status:404"});
    service.answer(15, 17426, 11360, {"status:404"});
    service.answer(14, 8713, 5680, {"status:404"});
    QTest::mouseClick(ui().download, Qt::LeftButton);
    MapWindow& map = openMap();
    ASSERT_TRUE(settled());
    const auto pixelOfTile = [&](int x, int y) {
        const PixelPoint p = canvas().view().screenOf(PixelPoint{(x + 0.5) * 256 / 8, (y + 0.5) * 256 / 8});
        return QPoint(int(p.x), int(p.y));
    };
    const QImage plain = canvas().grab().toImage();
    map.statesBox().setChecked(true);
    EXPECT_EQ(status(), "64 tiles: 62 whole, 1 filled, 1 missing");
    const QImage marked = canvas().grab().toImage();
    // Over the picture: yellow on the filled tile, red on the missing one, nothing on the others.
    const auto over = [&](QPoint at, QRgb colour) {
        const QColor under = plain.pixelColor(at), seen = marked.pixelColor(at);
        const auto mix = [](int c, int u) { return (110 * c + (255 - 110) * u) / 255; };
        return std::abs(seen.red() - mix(qRed(colour), under.red())) <= 2 &&
               std::abs(seen.green() - mix(qGreen(colour), under.green())) <= 2 &&
               std::abs(seen.blue() - mix(qBlue(colour), under.blue())) <= 2;
    };
    EXPECT_TRUE(over(pixelOfTile(17424, 11360), 0xFFFFFF00));
    EXPECT_TRUE(over(pixelOfTile(17426, 11360), 0xFFFF0000));
    EXPECT_EQ(marked.pixelColor(pixelOfTile(17425, 11360)), plain.pixelColor(pixelOfTile(17425, 11360)));
    map.statesBox().setChecked(false);
    EXPECT_EQ(canvas().grab().toImage().pixelColor(pixelOfTile(17426, 11360)),
              plain.pixelColor(pixelOfTile(17426, 11360)));
}

TEST_F(MapWindowTest, OnTheSmallerScreenOfAScaledLaptopTheWholeWindowFits) {
    // The main window on the second screen: 1280 x 720 of the windows' pixels (1080p at 150 %).
    QScreen* laptop = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == "laptop") laptop = screen;
    }
    if (!laptop) GTEST_SKIP() << "the platform has no second screen";
    form->move(laptop->geometry().topLeft() + QPoint(40, 40));
    ASSERT_EQ(form->screen(), laptop);
    MapWindow& map = openMap();
    const QRect room = laptop->availableGeometry();
    const auto text = [](QRect r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    EXPECT_TRUE(room.contains(map.frameGeometry()))
        << qPrintable(text(map.frameGeometry())) << " on " << qPrintable(text(room));
    for (QWidget* w : std::initializer_list<QWidget*>{&map.useButton(), &map.statusLine(), &map.countLine()}) {
        EXPECT_TRUE(room.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) << w->objectName().toStdString();
    }
    // In the middle of the screen, not over its corner.
    EXPECT_LE((map.frameGeometry().center() - room.center()).manhattanLength(), 40);
}

TEST_F(MapWindowTest, AfterANewImportTheMapOpensOnTheNewArea) {
    MapWindow& map = openMap();
    EXPECT_EQ(canvas().view().zoom, 2);  // no area yet: the world
    map.close();
    importArea();
    openMap();
    EXPECT_EQ(canvas().view().zoom, 13);
    const GeoPoint middle = geoAt(QPoint(canvas().width() / 2, canvas().height() / 2));
    EXPECT_NEAR(middle.lon, 11.43, 0.1);
    EXPECT_NEAR(middle.lat, 48.2, 0.1);
    // Opened again on the same area, it keeps the user's view.
    key(Qt::Key_Minus);
    map.close();
    openMap();
    EXPECT_EQ(canvas().view().zoom, 12);
}

TEST_F(MapWindowTest, CachedTilesShowWhileOneRequestWaitsForASlowService) {
    // Every zoom-2 tile keeps the map waiting; the zoom-3 tiles lie in the cache already.
    service.answerAll({"silent"});
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) dir.write("TilesCache/" + Paths::tileName(3, x, y), service.tileJpeg(3, x, y));
    }
    MapWindow& map = openMap();
    MapTiles& tiles = map.tiles();
    // The fetch waits inside the event loop: what happens meanwhile is seen from a timer.
    bool zoomedIn = false, settledDuringFetch = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!tiles.fetching()) return;
        if (!zoomedIn) {
            zoomedIn = true;
            key(Qt::Key_Plus);
        } else if (tiles.settled()) {
            settledDuringFetch = true;
            for (const Tile& t : canvas().view().tiles()) EXPECT_NE(tiles.picture(wrapped(t)), nullptr);
            map.close();  // ends the slow request
        }
    });
    user.start(20);
    EXPECT_TRUE(waitFor([&] { return settledDuringFetch; }));
    EXPECT_EQ(canvas().view().zoom, 3);
}

TEST_F(MapWindowTest, AServiceThatFailsIsSaidInTheStatusLineAndItsTilesAreCrossedOut) {
    service.answer(2, 1, 1, {"status:404"});  // a tile the service has not: plain grey, no word
    service.answer(2, 2, 1, {"status:503"});
    openMap();
    ASSERT_TRUE(settled());
    MapTiles& tiles = form->mapWindow()->tiles();
    EXPECT_TRUE(tiles.failed({2, 1, 1}));
    EXPECT_FALSE(tiles.faulted({2, 1, 1}));
    EXPECT_TRUE(tiles.faulted({2, 2, 1}));
    EXPECT_TRUE(status().startsWith("The service does not answer: 1 tiles could not be had")) << status().toStdString();
    const QImage shown = canvas().grab().toImage();
    const auto at = [&](double x, double y) {
        const PixelPoint p = canvas().view().screenOf(PixelPoint{x * 256, y * 256});
        return shown.pixelColor(int(p.x), int(p.y));
    };
    // The middle of the failed tile carries the cross; the tile the service has not does not.
    EXPECT_NE(at(2.5, 1.5), QColor(128, 128, 128));
    EXPECT_EQ(at(2.1, 1.5), QColor(128, 128, 128));
    EXPECT_EQ(at(1.5, 1.5), QColor(128, 128, 128));
}

TEST_F(MapWindowTest, AnotherProviderFillsTheMapAtOnceAndItsAttributionShowsOnIt) {
    dir.write("providers/ortho.json",
              R"({"id": "ortho", "name": "Ortho", "url": "http://provider.test/xyz/{z}/{x}/{y}.jpg",
        "attribution": {"text": "Ortho contributors"}})");
    MapWindow& map = openMap();
    ASSERT_TRUE(settled());
    EXPECT_EQ(canvas().attribution(), "Imagery: google.com");
    const QImage before = canvas().grab().toImage();

    // Chosen in the main window; back on the map, without moving it.
    const auto chosen = chooseProvider(dir.path(), "ortho").provider;
    ASSERT_TRUE(chosen);
    useProvider(form->state().source, *chosen);
    service.reset();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::setActiveWindow(&map);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&map));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(service.requests().empty());
    for (const auto& r : service.requests()) EXPECT_EQ(r.service, "provider.test");
    for (const Tile& t : canvas().view().tiles()) EXPECT_NE(form->mapWindow()->tiles().picture(wrapped(t)), nullptr);
    EXPECT_EQ(canvas().attribution(), "Imagery: Ortho contributors");

    // The attribution is painted in the bottom right corner, and only there.
    const QImage after = canvas().grab().toImage();
    const QImage plain = [&] {
        canvas().setAttribution({});
        return canvas().grab().toImage();
    }();
    const QPoint corner(after.width() - 20, after.height() - 6);
    EXPECT_NE(after.pixel(corner), plain.pixel(corner));
    EXPECT_EQ(after.pixel(after.width() / 2, after.height() / 2), plain.pixel(plain.width() / 2, plain.height() / 2));
    (void)before;
}

TEST_F(MapDrawing, AnAreaTheProviderHasNoZoomForIsRefusedOnTheMap) {
    dir.write("providers/low.json",
              R"({"id": "low", "name": "Low", "url": "http://provider.test/{z}/{x}/{y}.jpg", "max_zoom": 12})");
    const auto chosen = chooseProvider(dir.path(), "low").provider;
    ASSERT_TRUE(chosen);
    useProvider(form->state().source, *chosen);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::setActiveWindow(form->mapWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->mapWindow()));
    drag({300, 200}, {420, 290}, Qt::ShiftModifier);
    const QString refusal = "Refused: The provider \"low\" has tiles up to zoom 12; this run needs zoom 15";
    EXPECT_EQ(status(), refusal);
    NameAnswer answer("Never");
    key(Qt::Key_Return);
    EXPECT_EQ(status(), refusal);
    EXPECT_TRUE(answer.proposed.isEmpty());
    EXPECT_FALSE(anyAreaWritten());
}

}  // namespace
}  // namespace ts
