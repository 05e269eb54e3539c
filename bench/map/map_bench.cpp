// The map window over an area whose tiles all lie in the cache: the time to the first full view,
// and frames a second while a drag pans the map across it, each frame painted before the next
// mouse move, with tiles entering the view decoded from the cache files (a first pass) and from
// memory (a second pass over the same way). Prints figures; never fails on them.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <random>

#include "core/app/paths.h"
#include "core/geo/tile_math.h"
#include "gui/form1.h"
#include "gui/map_window.h"

namespace {

// A tile with the detail of an aerial picture: fields and roads under fine noise, as JPEG at the
// quality services use. Flat tiles would decode faster than real ones.
QByteArray aerialTile(int seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-18, 18);
    QImage tile(256, 256, QImage::Format_RGB32);
    const QColor fields[] = {{104, 128, 70}, {140, 150, 90}, {90, 110, 60}, {170, 160, 120}, {120, 120, 110}};
    QPainter painter(&tile);
    painter.fillRect(tile.rect(), fields[seed % 5]);
    for (int i = 0; i < 6; ++i) {
        std::uniform_int_distribution<int> at(-64, 255), size(40, 160);
        painter.fillRect(at(random), at(random), size(random), size(random), fields[(seed + i) % 5]);
    }
    painter.setPen(QPen(QColor(200, 200, 190), 5));
    painter.drawLine(0, seed % 256, 256, (seed * 37) % 256);
    painter.end();
    for (int y = 0; y < 256; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            const int n = noise(random);
            line[x] = qRgb(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                           std::clamp(qBlue(line[x]) + n, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "JPEG", 85);
    return bytes;
}

// Runs the event loop until the map has every tile of its view.
double msUntilSettled(ts::MapWindow& map) {
    QElapsedTimer timer;
    timer.start();
    while (!map.tiles().settled() && timer.elapsed() < 60000) QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// A drag of `frames` mouse moves of `step` pixels to the left, each frame painted at once.
double framesPerSecond(ts::MapCanvas& canvas, int frames, int step) {
    const QPoint start(canvas.width() - 40, canvas.height() / 2);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, start);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= frames; ++i) {
        QTest::mouseMove(&canvas, start - QPoint(8 + i * step, 0));
        if (i % 25 == 0) {  // the drag goes on from the other side
            QTest::mouseRelease(&canvas, Qt::LeftButton, {}, start - QPoint(8 + i * step, 0));
            QTest::mousePress(&canvas, Qt::LeftButton, {}, start);
            QTest::mouseMove(&canvas, start - QPoint(8, 0));
        }
        canvas.repaint();
        QCoreApplication::processEvents();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, start);
    return frames / seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No request may leave this machine: a tile not in the cache fails at once.
    qputenv("http_proxy", "http://127.0.0.1:9");
    qputenv("https_proxy", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    QString screenshot;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    QTemporaryDir dir;
    const QString base = dir.path();
    QFile ini(base + "/maps.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write("SERVICE=google.com VERSION=v=55\r\nBORDER=0\r\nRATE=0\r\n");
    ini.close();
    QFile kml(base + "/Munich.kml");
    kml.open(QIODevice::WriteOnly);
    kml.write("<kml><Point><coordinates>11.57,48.14,0</coordinates></Point></kml>");
    kml.close();

    // Zoom 15 around the area: 48 x 24 tiles, far more than a drag across the window shows.
    const ts::Tile middle = ts::tilefromlatlon(48.14, 11.57, 15);
    const QString tilesdir = ts::Paths(base).tilesDir();
    QDir().mkpath(tilesdir);
    std::vector<QByteArray> variants;
    for (int i = 0; i < 24; ++i) variants.push_back(aerialTile(i));
    int written = 0;
    for (int y = middle.y - 12; y < middle.y + 12; ++y) {
        for (int x = middle.x - 36; x < middle.x + 12; ++x, ++written) {
            QFile file(tilesdir + ts::Paths::tileName(15, x, y));
            file.open(QIODevice::WriteOnly);
            file.write(variants[(x * 7 + y * 13) % variants.size()]);
        }
    }

    ts::WindowServices services;
    services.opendialog = [&](QWidget*) { return kml.fileName(); };
    services.beep = [](int, int) {};
    services.pause = [](int) {};
    services.endProgram = [] {};
    ts::Form1 form(std::move(services));
    if (!form.load(base)) return 1;
    form.show();
    QTest::mouseClick(form.controls().google, Qt::LeftButton);  // the one-block area around the point
    form.showMap();
    ts::MapWindow& map = *form.mapWindow();
    ts::MapCanvas& canvas = map.canvas();
    canvas.setFixedSize(1280, 800);
    map.adjustSize();
    QCoreApplication::processEvents();
    ts::MapView view = canvas.view();
    view.zoom = 15;
    view.centre = {(middle.x + 0.5) * 256, (middle.y + 0.5) * 256};

    // Coarser tiles for the picture of the window, which shows the area whole.
    for (int zoom : {13, 14}) {
        const ts::Tile at = ts::tilefromlatlon(48.14, 11.57, static_cast<std::int16_t>(zoom));
        for (int y = at.y - 4; y <= at.y + 4; ++y) {
            for (int x = at.x - 5; x <= at.x + 5; ++x) {
                QFile file(tilesdir + ts::Paths::tileName(zoom, x, y));
                file.open(QIODevice::WriteOnly);
                file.write(variants[(x * 5 + y * 11) % variants.size()]);
            }
        }
    }

    std::printf("map window %dx%d on the %s platform, %d tiles of zoom 15 in the cache\n", canvas.width(),
                canvas.height(), qPrintable(QGuiApplication::platformName()), written);
    QElapsedTimer first;
    first.start();
    canvas.setView(view);
    const double settled = msUntilSettled(map);
    canvas.repaint();
    std::printf("first full view: %.1f ms (%zu tiles decoded from the cache, then painted: %.1f ms)\n", settled,
                view.tiles().size(), first.nsecsElapsed() / 1e6);

    const int frames = 400, step = 6;
    const double cold = framesPerSecond(canvas, frames, step);
    canvas.setView(view);
    msUntilSettled(map);
    const double warm = framesPerSecond(canvas, frames, step);
    std::printf(
        "panning, %d frames of %d px: %.0f frames/s with new tiles decoded from the cache, %.0f frames/s "
        "over tiles in memory\n",
        frames, step, cold, warm);

    if (!screenshot.isEmpty()) {
        // A polygon drawn with clicks over the area, closed with Enter, and the tile states shown.
        canvas.setView(view);
        QTest::keyClick(&canvas, Qt::Key_Minus);
        QTest::keyClick(&canvas, Qt::Key_Minus);
        msUntilSettled(map);
        for (QPoint p : {QPoint(470, 260), QPoint(760, 200), QPoint(880, 470), QPoint(640, 610), QPoint(430, 500)}) {
            QTest::mouseClick(&canvas, Qt::LeftButton, {}, p);
        }
        QTest::keyClick(&canvas, Qt::Key_Return);
        map.statesBox().setChecked(true);
        msUntilSettled(map);
        // The aerial detail makes a large PNG; a JPEG keeps the picture of the window small.
        if (!map.grab().toImage().save(screenshot, screenshot.endsWith(".png") ? "PNG" : "JPEG", 85)) return 1;
        std::printf("screenshot: %s\n", qPrintable(screenshot));
    }
    return 0;
}
