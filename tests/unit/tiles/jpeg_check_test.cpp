#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "core/tiles/jpeg_check.h"

namespace ts {
namespace {

QByteArray jpegOf(const QImage& picture, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "jpeg", quality);
    return bytes;
}

QImage photo() {
    QImage picture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) picture.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x * y) % 251));
    }
    return picture;
}

// The check answers as loading the whole picture does, for sound files and for broken ones; but a
// file cut off (without its end marker after any padding) is refused, though a decoder pads it
// with grey and loads it.
TEST(JpegCheck, TellsWhatAFullLoadWouldTellButRefusesACutFile) {
    const QByteArray whole = jpegOf(photo());
    const qsizetype scan = whole.indexOf("\xFF\xDA");
    ASSERT_GT(scan, 0);
    QByteArray garbled = whole;  // bytes that include markers no scan may hold
    for (qsizetype i = scan + 200; i < scan + 400; ++i) garbled[i] = char(i * 37);
    QByteArray noise = whole;  // coded data gone wrong without a marker: decoders go on
    for (qsizetype i = scan + 200; i < scan + 400; ++i) noise[i] = char(0x11 + i % 0x60);
    QByteArray trailing = whole + "trailing bytes";
    QByteArray badHeader = whole;
    badHeader[4] = char(0xFF);
    badHeader[5] = char(0xFF);

    const QByteArray cut = whole.left(scan + 300);
    const struct {
        const char* name;
        QByteArray content;
    } likeALoad[] = {
        {"whole", whole},
        {"padded", whole + QByteArray("\0\0\0\r\n", 5)},
        {"progressive-like second scan", whole.left(whole.size() - 2) + "\xFF\xDA\x00\x02\xFF\xD9"},
        {"garbled", garbled},
        {"noise", noise},
        {"cut before the scan", whole.left(scan)},
        {"bad header", badHeader},
        {"magic only", QByteArray("\xFF\xD8\xFF\xE0 no picture here at all")},
        {"quality 100", jpegOf(photo(), 100)},
    };
    for (const auto& c : likeALoad) {
        EXPECT_EQ(jpegLoads(c.content), !QImage::fromData(c.content).isNull()) << c.name;
    }
    const struct {
        const char* name;
        QByteArray content;
    } refused[] = {
        {"cut in the scan", cut},
        {"cut just before the end marker", whole.left(whole.size() - 2)},
        {"cut, then padding", cut + QByteArray("\0\0", 2)},
        {"trailing bytes", trailing},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(QImage::fromData(c.content).isNull()) << c.name << ": a decoder loads it";
        EXPECT_FALSE(jpegLoads(c.content)) << c.name;
        EXPECT_FALSE(endsWithEndMarker(c.content)) << c.name;
    }
    EXPECT_TRUE(cleanSingleScan(whole));
    EXPECT_TRUE(cleanSingleScan(trailing));
    EXPECT_FALSE(cleanSingleScan(garbled));
    EXPECT_FALSE(cleanSingleScan(whole.left(scan + 300)));
}

}  // namespace
}  // namespace ts
