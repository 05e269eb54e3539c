#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "core/tiles/jpeg_check.h"
#include "core/tiles/picture_answer.h"

namespace ts {
namespace {

QByteArray encoded(const QImage& picture, const char* format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, quality);
    return bytes;
}

QImage photo(int size = 256) {
    QImage picture(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) picture.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x * y) % 251));
    }
    return picture;
}

// The JPEG with another size in its frame header; the scan stays that of the 256-pixel picture.
QByteArray declaring(QByteArray jpeg, int size) {
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    jpeg[frame + 5] = char(size >> 8);
    jpeg[frame + 6] = char(size & 0xFF);
    jpeg[frame + 7] = char(size >> 8);
    jpeg[frame + 8] = char(size & 0xFF);
    return jpeg;
}

using Kind = PictureCheck::Kind;

// Only a whole picture of 256 x 256 is a tile. A decoder loads many answers that are none: a
// file cut off (padded with grey), a scan cut short and patched with an end marker, damaged coded
// data; a header that declares a huge picture is refused before anything is allocated for it.
TEST(JpegCheck, OnlyAWholePictureOf256PixelsIsATile) {
    const QByteArray whole = encoded(photo(), "jpeg");
    const qsizetype scan = whole.indexOf("\xFF\xDA");
    ASSERT_GT(scan, 0);
    QByteArray noise = whole;  // coded data gone wrong without a marker: decoders go on
    for (qsizetype i = scan + 200; i < scan + 400; ++i) noise[i] = char(0x11 + i % 0x60);
    const QByteArray cut = whole.left(scan + 300);
    const struct {
        const char* name;
        QByteArray content;
        Kind kind;
    } cases[] = {
        {"whole", whole, Kind::tile},
        {"quality 100", encoded(photo(), "jpeg", 100), Kind::tile},
        {"grey", encoded(photo().convertToFormat(QImage::Format_Grayscale8), "jpeg"), Kind::tile},
        {"padded", whole + QByteArray("\0\0\0\r\n", 5), Kind::tile},
        {"cut in the scan", cut, Kind::broken},
        {"cut in the scan, an end marker added", cut + "\xFF\xD9", Kind::broken},
        {"cut just before the end marker", whole.left(whole.size() - 2), Kind::broken},
        {"cut, then padding", cut + QByteArray("\0\0", 2), Kind::broken},
        {"trailing bytes", whole + "trailing bytes", Kind::broken},
        {"noise in the scan", noise, Kind::broken},
        {"magic only", QByteArray("\xFF\xD8\xFF\xE0 no picture here at all\xFF\xD9"), Kind::broken},
        {"512 pixels", encoded(photo(512), "jpeg"), Kind::wrongSize},
        {"128 pixels", encoded(photo(128), "jpeg"), Kind::wrongSize},
        {"a header that declares 30000 pixels", declaring(whole, 30000), Kind::wrongSize},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jpegTile(c.content).kind, c.kind) << c.name;
    }
    EXPECT_EQ(jpegTile(declaring(whole, 30000)).size, QSize(30000, 30000));
    for (const char* name : {"cut in the scan, an end marker added", "noise in the scan"}) {
        const auto it = std::find_if(std::begin(cases), std::end(cases),
                                     [&](const auto& c) { return c.name == std::string(name); });
        EXPECT_FALSE(QImage::fromData(it->content).isNull()) << name << ": a decoder loads it";
    }
}

// A provider's PNG (or any picture Qt reads) likewise: its size is read before its pixels.
TEST(JpegCheck, APictureAnswerIsATileOnlyWholeAt256Pixels) {
    const QByteArray png = encoded(photo(), "png");
    const struct {
        const char* name;
        QByteArray content;
        Kind kind;
    } cases[] = {
        {"whole", png, Kind::tile},
        {"512 pixels", encoded(photo(512), "png"), Kind::wrongSize},
        {"cut in half", png.left(png.size() / 2), Kind::broken},
        {"a page", QByteArray("<!DOCTYPE html><html><body>Please log in</body></html>"), Kind::none},
    };
    for (const auto& c : cases) {
        const PictureTile tile = pictureTile(c.content);
        EXPECT_EQ(tile.check.kind, c.kind) << c.name;
        EXPECT_EQ(tile.picture.isNull(), c.kind != Kind::tile) << c.name;
    }
}

}  // namespace
}  // namespace ts
