/*
 * Checks that BlockCanvas paints every kind of tile file exactly as Qt reads it, and hands the
 * tiles to its callback in order. The kinds are colour, grey, progressive, undersized, CMYK,
 * PNG-in-disguise and truncated JPEGs. Each tile is written to a temporary directory and painted
 * into its 256-pixel square of a 768-pixel canvas through paintAll. The canvas is saved to a BMP
 * and reread, and each square is compared with Qt's own reading of its file, with white around
 * undersized pictures. A second test checks that a file that is no picture throws BuildFailure
 * after the tiles before it were shown.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "core/scenery/block_canvas.h"
#include "core/scenery/build_failure.h"

namespace ts {
namespace {

// A picture with detail in every channel, so that a channel swap or a shifted row shows.
QImage pattern(int edge, int seed) {
    // RGB32 keeps the channels apart for the per-pixel checks. The & 255 keeps each channel in
    // 0..255: with x = 40 and seed 1, red is (280 + 1) & 255 = 25.
    QImage picture(edge, edge, QImage::Format_RGB32);
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + 3 * seed) & 255, (x ^ y) & 255));
    return picture;
}

void saveJpeg(const QImage& picture, const QString& path, bool progressive = false) {
    QImageWriter writer(path, "JPEG");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
}

// A CMYK JPEG, which Qt reads and the direct decoder leaves to it.
void saveCmykJpeg(const QString& path) {
    // encodeName gives the local 8-bit form of the path, which fopen needs.
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 256;
    info.image_height = 256;
    // Four samples per pixel in CMYK order. Below, C follows x, M follows y, Y is x ^ y and K
    // stays 40.
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    // TRUE writes a complete interchange file with all tables.
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            row[4 * x] = static_cast<unsigned char>(x);
            row[4 * x + 1] = static_cast<unsigned char>(y);
            row[4 * x + 2] = static_cast<unsigned char>(x ^ y);
            row[4 * x + 3] = 40;
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// What the former road painted: the picture as Qt reads it, at (x, y), white around it.
void expectPainted(const QImage& canvas, const QString& file, int x, int y) {
    // The reference is Qt's reading of the file. It is compared on red, green and blue only, so
    // alpha differences between formats do not count.
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull()) << file.toStdString();
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 256; ++column) {
            const QRgb expected =
                column < picture.width() && row < picture.height() ? picture.pixel(column, row) : qRgb(255, 255, 255);
            const QRgb actual = canvas.pixel(x + column, y + row);
            if (qRed(actual) != qRed(expected) || qGreen(actual) != qGreen(expected) ||
                qBlue(actual) != qBlue(expected)) {
                // FAIL leaves the helper at the first differing pixel, so each tile reports at
                // most one difference.
                FAIL() << file.toStdString() << " differs at " << column << "," << row;
            }
        }
    }
}

TEST(BlockCanvas, EveryKindOfTileIsPaintedAsQtReadsItAndShownInOrder) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    saveJpeg(pattern(256, 1), path("colour.jpg"));
    saveJpeg(pattern(256, 2).convertToFormat(QImage::Format_Grayscale8), path("grey.jpg"));
    saveJpeg(pattern(256, 3), path("progressive.jpg"), true);
    saveJpeg(pattern(128, 4), path("small.jpg"));  // smaller than a tile: white around it
    saveCmykJpeg(path("cmyk.jpg"));
    ASSERT_TRUE(pattern(256, 5).save(path("png.jpg"), "PNG"));  // a PNG under a tile's name
    QFile whole(path("colour.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(path("cut.jpg"));  // a truncated tile, which Qt still reads
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only the first half of colour.jpg's bytes, which cuts the entropy-coded data short.
    cut.write(whole.readAll().left(int(whole.size() / 2)));
    cut.close();

    const std::vector<const char*> names = {"colour.jpg", "grey.jpg", "progressive.jpg", "small.jpg",
                                            "cmyk.jpg",   "png.jpg",  "cut.jpg",         "colour.jpg"};
    std::vector<BlockCanvas::Tile> tiles;
    for (std::size_t k = 0; k < names.size(); ++k)
        tiles.push_back({path(names[k]), 256 * int(k % 3), 256 * int(k / 3)});
    BlockCanvas canvas;
    // 768 pixels across is three tiles of 256 in each direction.
    canvas.reset(768);
    std::vector<QImage> shown;
    // copy() takes a deep copy, so what is recorded cannot change if the canvas reuses the image
    // it passes.
    canvas.paintAll(tiles, [&](const QImage& picture) { shown.push_back(picture.copy()); });

    ASSERT_EQ(shown.size(), tiles.size());
    // The canvas as the build saves it.
    QTemporaryDir saved;
    // Rereading the saved file checks the bytes the build writes, not only the canvas in memory.
    canvas.save(saved.filePath("block.bmp"));
    const QImage painted(saved.filePath("block.bmp"));
    ASSERT_EQ(painted.size(), QSize(768, 768));
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        SCOPED_TRACE(names[k]);
        expectPainted(painted, tiles[k].file, tiles[k].x, tiles[k].y);
        const QImage read = QImage(tiles[k].file).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown[k].size(), read.size());
        // The shown picture must be the tile as Qt reads it, in tile order, not the painted square
        // with its white fill.
        EXPECT_EQ(shown[k].convertToFormat(QImage::Format_RGB32), read);
    }
    // The ninth square was given no tile and stays white.
    EXPECT_EQ(painted.pixel(600, 600), qRgb(255, 255, 255));
}

TEST(BlockCanvas, AFileThatIsNoPictureFailsAfterTheTilesBeforeIt) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.jpg"));
    const QString bad = dir.filePath(QStringLiteral("bad.jpg"));
    saveJpeg(pattern(256, 6), good);
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();

    BlockCanvas canvas;
    canvas.reset(512);
    int shown = 0;
    try {
        // The bad file is second. One callback before the throw means the first tile was shown and
        // the third was never reached.
        canvas.paintAll({{good, 0, 0}, {bad, 256, 0}, {good, 0, 256}}, [&](const QImage&) { ++shown; });
        FAIL() << "no failure";
    } catch (const BuildFailure& failure) {
        // The cause begins with the fixed text followed by the failing file's path.
        EXPECT_TRUE(failure.cause.startsWith(QStringLiteral("Cannot load the picture ") + bad))
            << failure.cause.toStdString();
    }
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace ts
