#include "core/platform/cached_tile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "qt_print.h"

namespace ts {
namespace {

QByteArray picture(const char* format) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(TileCached, OnlyARegularFileThatReadsAsAPictureIsATile) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("jpeg.jpg", picture("jpeg"));
    write("png.jpg", picture("png"));  // a service's other format that loads stays a tile
    write("html.jpg", "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head></html>");
    write("badjpeg.jpg", "\xFF\xD8\xFF\xE0 this is no picture at all, only text after the marker");
    write("empty.jpg", "");
    write("notfound.jpg", "Tile not found");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("directory.jpg")));
#ifndef _WIN32
    ASSERT_TRUE(QFile::link(dir.filePath("jpeg.jpg"), dir.filePath("link-to-jpeg.jpg")));
    ASSERT_TRUE(QFile::link(dir.filePath("html.jpg"), dir.filePath("link-to-text.jpg")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.jpg"), dir.filePath("dangling.jpg")));
    ASSERT_TRUE(QFile::link(QDir::rootPath(), dir.filePath("link-to-root.jpg")));
#endif
    const struct {
        const char* name;
        bool cached;
    } cases[] = {
        {"jpeg.jpg", true},         {"png.jpg", true},           {"html.jpg", false},      {"badjpeg.jpg", false},
        {"empty.jpg", false},       {"notfound.jpg", false},     {"directory.jpg", false}, {"missing.jpg", false},
#ifndef _WIN32
        {"link-to-jpeg.jpg", true}, {"link-to-text.jpg", false}, {"dangling.jpg", false},  {"link-to-root.jpg", false},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(tileCached(dir.filePath(c.name)), c.cached) << c.name;
    EXPECT_FALSE(tileCached(QString()));
}

}  // namespace
}  // namespace ts
