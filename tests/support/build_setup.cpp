/*
 * Builds the surroundings of a scenery build for tests: a program directory, a job state, a
 * recording host window and a scripted converter. setArea fills the four corner fields from tile
 * centres. putTile writes coloured JPEG tiles into the cache and returns them as the build will
 * decode them. Further helpers read generated files as CR LF lines and load expected fixtures with
 * their paths and line ends adapted to this machine. They also reduce the recorded converter calls
 * to a list of steps.
 */
#include "build_setup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "core/app/paths.h"
#include "core/geo/block_geometry.h"
#include "core/geo/tile_math.h"

namespace ts::test {

namespace {

// The corner text of the centre of tile (x, y) at zoom 15.
std::pair<QString, QString> centre(std::int32_t x, std::int32_t y) {
    // The centre is the mean of the tile's own north-west corner and that of tile (x+1, y+1),
    // which is its south-east corner. It is written with 10 decimals.
    const LatLon a = latlonfromtile(Tile{15, x, y}), b = latlonfromtile(Tile{15, x + 1, y + 1});
    return {QString::number((a.lon + b.lon) / 2, 'f', 10), QString::number((a.lat + b.lat) / 2, 'f', 10)};
}

}  // namespace

BuildSetup::BuildSetup() {
    state.basedir = dir.path();
    state.scenename = QStringLiteral("Demo");
    state.compression = 85;
}

void BuildSetup::setArea(std::int32_t x0, std::int32_t y0, int w, int h) {
    const auto [west, north] = centre(x0, y0);
    // A corner tile two tiles into the last block rounds down to that block.
    const auto [east, south] = centre(x0 + 8 * (w - 1) + 2, y0 + 8 * (h - 1) + 2);
    host.texts[Field::Text1] = west;
    host.texts[Field::Text2] = north;
    host.texts[Field::Text3] = east;
    host.texts[Field::Text4] = south;
}

QImage BuildSetup::putTile(int zoom, std::int32_t x, std::int32_t y) {
    QImage tile(256, 256, QImage::Format_RGB32);
    // For non-negative coordinates each channel lies in 20..219, so no tile colour can match the
    // red mark of (250, 10, 10).
    tile.fill(QColor((x * 37) % 200 + 20, (y * 53) % 200 + 20, (zoom * 71 + x + y) % 200 + 20));
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 32; ++j) tile.setPixel(i, j, qRgb(250, 10, 10));
    }
    const QString path = dir.file(QStringLiteral("TilesCache/") + Paths::tileName(zoom, x, y));
    // The tile name may contain a subfolder, which must exist before saving.
    QFileInfo(path).dir().mkpath(QStringLiteral("."));
    EXPECT_TRUE(tile.save(path, "JPG", 95));
    // JPEG changes the drawn pixels, so tests compare against the decoded file, not the drawn
    // picture.
    return QImage(path).convertToFormat(QImage::Format_RGB32);  // what the build will decode
}

void BuildSetup::putFile(const QString& relative, const QByteArray& content) { dir.write(relative, content); }

bool BuildSetup::exists(const QString& relative) const { return QFileInfo::exists(dir.file(relative)); }

// Only the scene name, compression, latitude shift and mask checkbox are carried over; other
// fields keep their defaults.
RunInputs BuildSetup::inputs() const {
    RunInputs in;
    in.scenename = state.scenename;
    in.compression = state.compression;
    in.deltaLatPixel = state.deltalatpixel;
    in.maskMode = host.maskChecked;
    return in;
}

QStringList BuildSetup::lines(const QString& relative) const {
    const QByteArray content = dir.read(relative);
    // An empty or missing file is reported as a test failure naming it.
    EXPECT_FALSE(content.isEmpty()) << relative.toStdString();
    return crlfLines(content);
}

QStringList fixture(const QString& name, const QString& basedir) {
    QFile file(QStringLiteral(TS_SCENERY_FIXTURES "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(file.readAll());
    // C:\Tool is replaced before the backslashes, since afterwards it would no longer match. The
    // empty string after a final newline is dropped.
    text.remove('\r');
    text.replace(QStringLiteral("C:\\Tool"), basedir);
    text.replace(QLatin1Char('\\'), nativeSeparator());
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray windowsFixture(const QString& name) {
    QFile file(QStringLiteral(TS_SCENERY_FIXTURES "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QByteArray bytes = file.readAll();
    // Collapsing CR LF to LF first keeps CR from doubling: "a\r\nb\n" becomes "a\nb\n" and then
    // "a\r\nb\r\n".
    bytes.replace("\r\n", "\n");
    return bytes.replace("\n", "\r\n");
}

QStringList converterSteps(const std::vector<ProgramCall>& calls) {
    QStringList steps;
    for (const ProgramCall& call : calls) {
        const QString name = QFileInfo(call.arguments.value(0)).fileName();
        // Calls are told apart by their arguments. One that neither enlarges nor adjusts is listed
        // as "other" with its program.
        if (call.arguments.contains(QStringLiteral("/resize=(200p,200p)"))) {
            steps << QStringLiteral("enlarge ") + name;
        } else if (call.arguments.contains(QStringLiteral("/bright=-5"))) {
            steps << QStringLiteral("adjust ") + name;
        } else {
            steps << QStringLiteral("other ") + call.program;
        }
    }
    return steps;
}

}  // namespace ts::test
