/*
 * Tests savejpeg, which returns an empty optional on success and otherwise a JpegSaveError with a
 * number, a message and a cause. One test checks that the file is a JPEG whose size grows with
 * quality and whose colours survive. One checks that a missing directory, a null image and quality
 * 101 each give error 5 and no file. One uses test::WriteLimit to make a save run out of space,
 * then checks that the previous file stays byte for byte and that nothing else is left behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/platform/save_jpeg.h"
#include "qt_print.h"
#include "write_limit.h"

namespace ts {
namespace {

// Every pixel has alpha 128. Red follows x and green follows y, so the colours of the sampled
// points are known in advance.
QImage pattern() {
    QImage picture(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) picture.setPixel(x, y, qRgba(x, y, (x * y) % 256, 128));
    }
    return picture;
}

TEST(SaveJpeg, WritesAJpegOfTheGivenQuality) {
    QTemporaryDir dir;
    const QImage picture = pattern();
    ASSERT_FALSE(savejpeg(picture, dir.filePath("best.jpg"), 100));
    ASSERT_FALSE(savejpeg(picture, dir.filePath("poor.jpg"), 10));

    QFile best(dir.filePath("best.jpg"));
    ASSERT_TRUE(best.open(QIODevice::ReadOnly));
    const QByteArray bytes = best.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    // The same picture saved at quality 100 must give a larger file than at quality 10.
    EXPECT_GT(bytes.size(), QFile(dir.filePath("poor.jpg")).size());

    const QImage back(dir.filePath("best.jpg"));
    ASSERT_EQ(back.size(), QSize(256, 256));
    for (const QPoint p : {QPoint(0, 0), QPoint(200, 30), QPoint(255, 255)}) {
        const QRgb saved = back.pixel(p);
        const QRgb shown = picture.pixel(p);
        // JPEG is lossy, so only red and green are compared, and only within 4 levels.
        EXPECT_NEAR(qRed(saved), qRed(shown), 4);
        EXPECT_NEAR(qGreen(saved), qGreen(shown), 4);
    }
}

TEST(SaveJpeg, ReportsAFailureAsErrorFiveWithTheStatus) {
    QTemporaryDir dir;
    const struct {
        QImage picture;
        QString path;
        int quality;
        const char* message;
    } cases[] = {
        {pattern(), dir.filePath("missing/tile.jpg"), 100, "Speicherung des Bildes fehlgeschlagen. GDI+ Error:7"},
        {QImage(), dir.filePath("tile.jpg"), 100, "Speicherung des Bildes fehlgeschlagen. GDI+ Error:2"},
        {pattern(), dir.filePath("tile.jpg"), 101, "Speicherung des Bildes fehlgeschlagen. GDI+ Error:2"},
    };
    for (const auto& c : cases) {
        const auto error = savejpeg(c.picture, c.path, c.quality);
        ASSERT_TRUE(error) << c.message;
        EXPECT_EQ(error->number, 5);
        EXPECT_EQ(error->message, c.message);
        EXPECT_FALSE(QFile::exists(c.path));
    }
}

TEST(SaveJpeg, AFullDiskLeavesTheOldFileWholeAndSaysWhy) {
    // A smooth picture, as an enlarged quarter is: its JPEG (about 5 KiB) fits in a file buffer, so
    // the disk fills only when the buffer is flushed, which a save committed without checking.
    QImage smooth(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) smooth.setPixel(x, y, qRgb(x / 4, 100, 50));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("15_1_2.jpg");
    // This first save at quality 10 gives the old file whose bytes the failing save must leave
    // unchanged.
    ASSERT_FALSE(savejpeg(smooth, path, 10));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    std::optional<JpegSaveError> error;
    {
        // The limit holds only inside this block, so the reads after it work normally. On a system
        // without such a limit the test is skipped.
        test::WriteLimit full(2048);
        if (!full.active()) GTEST_SKIP() << "no write limit on this system";
        error = savejpeg(smooth, path, 100);
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "Speicherung des Bildes fehlgeschlagen. GDI+ Error:7");
    EXPECT_EQ(error->cause, QDir::toNativeSeparators(path) + ": File too large");
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    // Only the original file remains, hidden files included, so the failed save left no partial or
    // temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"15_1_2.jpg"});
}

}  // namespace
}  // namespace ts
