#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstring>

#include "build_setup.h"
#include "core/scenery/bitmap_file.h"
#include "core/scenery/build_run.h"
#include "core/shell/commands.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

// The 256 x 256 square of the bitmap at tile offset (i, j) equals the picture pixel for pixel.
bool squareEquals(const QImage& bitmap, int i, int j, const QImage& picture) {
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (bitmap.pixel(256 * i + x, 256 * j + y) != picture.pixel(x, y)) {
                ADD_FAILURE() << "tile " << i << "," << j << " differs at " << x << "," << y;
                return false;
            }
        }
    }
    return true;
}

// Bits per pixel and size as the bitmap's own header gives them.
struct BitmapHeader {
    int width = 0, height = 0, bits = 0;
};
BitmapHeader header(const QByteArray& file) {
    const auto word = [&](int at, int bytes) {
        int value = 0;
        for (int k = bytes - 1; k >= 0; --k) value = value * 256 + static_cast<unsigned char>(file.at(at + k));
        return value;
    };
    return file.size() < 54 || !file.startsWith("BM") ? BitmapHeader{}
                                                      : BitmapHeader{word(18, 4), word(22, 4), word(28, 2)};
}

TEST(BlockBitmaps, TilesInTheirPlacesAndWhiteWhereMissing) {
    BuildSetup b;
    b.setArea(17872, 11360, 2, 1);
    // Block 0 has three tiles; block 1 has none and must not show block 0's tiles.
    const QImage topLeft = b.putTile(15, 17872, 11360);
    const QImage topRight = b.putTile(15, 17879, 11360);
    const QImage inner = b.putTile(15, 17875, 11365);
    b.runner.keepPainted = true;
    // What is no picture under a tile's name is no tile either: an error page, a directory.
    b.putFile("TilesCache/15_17872_11361.jpg", "<html>Forbidden</html>");
    ASSERT_TRUE(QDir().mkpath(b.dir.file("TilesCache/15_17879_11367.jpg")));
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    EXPECT_TRUE(b.host.messages.empty());

    for (const char* name : {"temp/15_000000.painted.bmp", "temp/15_000001.painted.bmp"}) {
        const BitmapHeader h = header(b.dir.read(name));
        EXPECT_EQ(h.bits, 24) << name;
        EXPECT_EQ(h.width, 2048) << name;
        EXPECT_EQ(h.height, 2048) << name;
    }
    const QImage first(b.dir.file("temp/15_000000.painted.bmp"));
    const QImage white = QImage(b.dir.file("source/weisz.jpg")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(white.pixel(128, 128), qRgb(255, 255, 255));
    EXPECT_TRUE(squareEquals(first, 0, 0, topLeft));
    EXPECT_TRUE(squareEquals(first, 7, 0, topRight));
    EXPECT_TRUE(squareEquals(first, 3, 5, inner));
    EXPECT_TRUE(squareEquals(first, 0, 1, white));
    EXPECT_TRUE(squareEquals(first, 7, 7, white));

    const QImage second(b.dir.file("temp/15_000001.painted.bmp"));
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) ASSERT_TRUE(squareEquals(second, i, j, white)) << i << "," << j;
    }
}

TEST(BlockBitmaps, EnlargedToFourThousandPixels) {
    BuildSetup b;
    b.runner.enlarge = true;
    b.setArea(17872, 11360, 1, 1);
    b.putTile(15, 17872, 11360);
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    const BitmapHeader h = header(b.dir.read("temp/15_000000.bmp"));
    EXPECT_EQ(h.bits, 24);
    EXPECT_EQ(h.width, 4096);
    EXPECT_EQ(h.height, 4096);
}

TEST(BlockBitmaps, BorderBlocksPaintTwoTilesPerSide) {
    BuildSetup b;
    b.setArea(17872, 11360, 1, 1);
    b.state.border = 1;
    // The first zoom-14 block of the left strip is passed one column but covers two.
    const QImage left = b.putTile(14, 8934, 5678);
    const QImage right = b.putTile(14, 8935, 5679);
    b.runner.keepPainted = true;
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    const QImage bitmap(b.dir.file("temp/14_000001.painted.bmp"));
    ASSERT_EQ(bitmap.size(), QSize(512, 512));
    EXPECT_TRUE(squareEquals(bitmap, 0, 0, left));
    EXPECT_TRUE(squareEquals(bitmap, 1, 1, right));
}

// A stand-in for any converter: it enlarges and adjusts as asked (the adjust darkens every pixel by
// 5, white included) and leaves the bitmap in the form `format` gives it (24 or 32 bits).
struct DarkeningConverter : ProcessRunner {
    QImage::Format format = QImage::Format_RGB888;
    ProcessResult runwait(const QString&, const QStringList& arguments) override {
        const QString target = arguments.last().mid(QStringLiteral("/convert=").size());
        QImage picture = QImage(arguments.first()).convertToFormat(QImage::Format_RGB888);
        if (arguments.contains(QStringLiteral("/resize=(200p,200p)"))) picture = picture.scaled(picture.size() * 2);
        if (arguments.contains(QStringLiteral("/bright=-5"))) {
            for (int y = 0; y < picture.height(); ++y) {
                uchar* row = picture.scanLine(y);
                for (int x = 0; x < picture.width() * 3; ++x) row[x] = uchar(std::max(0, row[x] - 5));
            }
        }
        EXPECT_TRUE(picture.convertToFormat(format).save(target, "BMP"));
        return {true, 0};
    }
};

// The colours of the pixels in the rectangle, each once.
QSet<QRgb> colours(const QImage& picture, const QRect& area) {
    QSet<QRgb> found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) found.insert(picture.pixel(x, y) | 0xff000000);
    }
    return found;
}

TEST(BlockBitmaps, MissingTilesArePureWhiteAfterTheConverterWhateverItLeaves) {
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format == QImage::Format_RGB888 ? "24-bit bitmap" : "32-bit bitmap");
        BuildSetup b;
        DarkeningConverter converter;
        converter.format = format;
        b.setArea(17872, 11360, 1, 1);
        b.state.border = 1;
        b.putTile(15, 17872, 11360);
        b.putTile(13, 4465, 2838);  // second block of the edge ring's left strip
        ASSERT_TRUE(buildCommand(b.state, b.host, converter));

        // Main block, enlarged and adjusted: 512 pixels per tile; one tile cached, 63 missing. The
        // white reaches 4 pixels into the cached tile, over the converter's ringing at its edge.
        const QImage main(b.dir.file("temp/15_000000.bmp"));
        ASSERT_EQ(main.size(), QSize(4096, 4096));
        EXPECT_EQ(colours(main, QRect(508, 0, 3588, 4096)), QSet<QRgb>{qRgb(255, 255, 255)});
        EXPECT_EQ(colours(main, QRect(0, 508, 512, 3588)), QSet<QRgb>{qRgb(255, 255, 255)});
        EXPECT_FALSE(colours(main, QRect(0, 0, 508, 508)).contains(qRgb(255, 255, 255)));

        // An edge-ring block with its tile and one without: only the missing one is whitened.
        const QImage cached(b.dir.file("temp/13_000034.bmp"));
        ASSERT_EQ(cached.size(), QSize(512, 512));
        EXPECT_FALSE(colours(cached, cached.rect()).contains(qRgb(255, 255, 255)));
        const QImage missing(b.dir.file("temp/13_000033.bmp"));
        EXPECT_EQ(colours(missing, missing.rect()), QSet<QRgb>{qRgb(255, 255, 255)});
    }
}

// No adjust step darkens an edge-ring block: its own white (snow, a roof) is kept off the
// compiler's null colour, while a missing tile beside it is still pure white.
TEST(BlockBitmaps, AnEdgeRingBlocksOwnWhiteIsNoHole) {
    BuildSetup b;
    DarkeningConverter converter;
    b.setArea(17872, 11360, 1, 1);
    b.state.border = 1;
    QImage snow(256, 256, QImage::Format_RGB32);
    snow.fill(Qt::white);
    QDir().mkpath(b.dir.file("TilesCache"));
    ASSERT_TRUE(snow.save(b.dir.file("TilesCache/13_4465_2838.jpg"), "JPEG", 100));
    ASSERT_EQ(QImage(b.dir.file("TilesCache/13_4465_2838.jpg")).pixel(0, 0) | 0xff000000, qRgb(255, 255, 255));
    ASSERT_TRUE(buildCommand(b.state, b.host, converter));
    const QImage ring(b.dir.file("temp/13_000034.bmp"));
    ASSERT_EQ(ring.size(), QSize(512, 512));
    EXPECT_EQ(colours(ring, ring.rect()), QSet<QRgb>{qRgb(254, 254, 254)});
    const QImage missing(b.dir.file("temp/13_000033.bmp"));
    EXPECT_EQ(colours(missing, missing.rect()), QSet<QRgb>{qRgb(255, 255, 255)});
}

TEST(BlockBitmaps, WhiteIsRestoredInATopDownBitmapAndNothingElseChanges) {
    // A top-down bitmap (negative height) of 2 x 2 tiles of 4 pixels, all grey.
    BuildSetup b;
    QImage grey(8, 8, QImage::Format_BGR888);
    grey.fill(QColor(250, 250, 250));
    const QString path = b.dir.file("temp/topdown.bmp");
    saveBitmap(grey, path);
    QByteArray bytes = b.dir.read("temp/topdown.bmp");
    const qint32 down = -8;
    memcpy(bytes.data() + 22, &down, 4);
    b.putFile("temp/topdown.bmp", bytes);

    restoreWhite(path, {QPoint(1, 0)}, 2);
    QByteArray expected = bytes;
    for (int row = 0; row < 4; ++row) expected.replace(54 + row * 24 + 12, 12, QByteArray(12, char(0xff)));
    EXPECT_EQ(b.dir.read("temp/topdown.bmp"), expected);

    // With a margin the white reaches that far beyond the tile, within the picture.
    restoreWhite(path, {QPoint(1, 0)}, 2, 1);
    for (int row = 0; row < 5; ++row) expected.replace(54 + row * 24 + 9, 15, QByteArray(15, char(0xff)));
    EXPECT_EQ(b.dir.read("temp/topdown.bmp"), expected);
}

TEST(BlockBitmaps, RowsArePaddedAndStoredBottomUp) {
    QImage canvas(5, 3, QImage::Format_BGR888);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) canvas.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    }
    BuildSetup b;
    const QString path = b.dir.file("temp/odd.bmp");
    saveBitmap(canvas, path);
    const QByteArray file = b.dir.read("temp/odd.bmp");
    EXPECT_EQ(file.size(), 54 + 3 * 16);
    const BitmapHeader h = header(file);
    EXPECT_EQ(h.width, 5);
    EXPECT_EQ(h.height, 3);
    EXPECT_EQ(h.bits, 24);
    // The first stored row is the bottom one, blue first.
    EXPECT_EQ(static_cast<unsigned char>(file[54]), 7);
    EXPECT_EQ(static_cast<unsigned char>(file[55]), 160);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), canvas.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace ts
