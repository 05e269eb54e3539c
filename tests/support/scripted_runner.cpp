/*
 * Fakes the external converter: every call is recorded. A call whose arguments contain
 * /resize=(200p,200p) leaves, at the path after /convert= in its last argument, a bitmap twice the
 * size of its first argument: the picture itself or only a header.
 */
#include "scripted_runner.h"

#include <gtest/gtest.h>
#include <QDataStream>
#include <QFile>
#include <QImageReader>

namespace ts::test {

// "temp/A.bmp" loses its four-character ending and becomes "temp/A.painted.bmp".
QString paintedCopy(const QString& bitmap) { return bitmap.chopped(4) + QStringLiteral(".painted.bmp"); }

void writeBitmapHeader(const QString& path, int width, int height) {
    QFile file(path);
    // ASSERT_TRUE in a void function returns only from this function; the caller goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Rows are padded to four bytes: width 5 needs 15 bytes, (15 + 3) / 4 * 4 = 16, so height 2
    // gives 32.
    const quint32 pixelBytes = quint32((width * 3 + 3) / 4 * 4) * quint32(height);
    out.writeRawData("BM", 2);
    out << quint32(54 + pixelBytes) << quint32(0) << quint32(54);                        // file header
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(24);  // info header
    out << quint32(0) << pixelBytes << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
}

ProcessResult ScriptedRunner::runwait(const QString& program, const QStringList& arguments) {
    calls.push_back({program, arguments});
    // A call that does not start is still recorded; onCall runs only for started calls, and a
    // non-zero exitCode returns before any file is written.
    if (!starts) return {false, -1, QStringLiteral("No such file or directory")};
    if (onCall) onCall(calls.back());
    if (exitCode != 0) return {true, exitCode, QString()};
    if (arguments.contains(QStringLiteral("/resize=(200p,200p)"))) {
        const QString target = arguments.last().mid(QStringLiteral("/convert=").size());
        if (keepPainted) {
            // The old copy is removed first because QFile::copy does not overwrite.
            QFile::remove(paintedCopy(target));
            QFile::copy(arguments.first(), paintedCopy(target));
        }
        if (enlarge) {
            const QImage picture(arguments.first());
            picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32)
                .save(target, "BMP");
        } else {
            const QSize size = QImageReader(arguments.first()).size() * 2;
            writeBitmapHeader(target, size.width(), size.height());
        }
    }
    return {true, 0, QString()};
}

}  // namespace ts::test
