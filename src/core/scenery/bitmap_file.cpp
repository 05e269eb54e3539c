#include "core/scenery/bitmap_file.h"

#include <QFile>
#include <QRect>
#include <QtEndian>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "core/scenery/build_failure.h"

#if defined(Q_OS_UNIX)
#include <limits.h>
#include <sys/uio.h>
#include <cerrno>
#endif

namespace ts {

namespace {

template <typename T>
void put(std::array<char, 54>& header, int offset, T value) {
    qToLittleEndian(value, header.data() + offset);
}

// BITMAPFILEHEADER followed by BITMAPINFOHEADER for a 24-bit, uncompressed, bottom-up bitmap.
std::array<char, 54> bitmapHeader(int width, int height, qint64 rowBytes) {
    std::array<char, 54> header{};
    const auto pixelBytes = static_cast<quint32>(rowBytes * height);
    header[0] = 'B';
    header[1] = 'M';
    put<quint32>(header, 2, 54 + pixelBytes);  // file size
    put<quint32>(header, 10, 54);              // offset of the pixels
    put<quint32>(header, 14, 40);              // size of the info header
    put<qint32>(header, 18, width);
    put<qint32>(header, 22, height);
    put<quint16>(header, 26, 1);   // planes
    put<quint16>(header, 28, 24);  // bits per pixel
    put<quint32>(header, 34, pixelBytes);
    put<qint32>(header, 38, 2835);  // 72 dpi
    put<qint32>(header, 42, 2835);
    return header;
}

// The header fields of an uncompressed 24-bit bitmap that can be patched in place.
struct PlainBitmap {
    qint64 pixelOffset = 0;
    int width = 0;
    int height = 0;  // positive: rows bottom-up
    qint64 rowBytes = 0;
};

std::optional<PlainBitmap> plainBitmap(QFile& file) {
    const QByteArray header = file.read(54);
    if (header.size() < 54 || !header.startsWith("BM")) return std::nullopt;
    const auto* bytes = header.constData();
    const auto headerSize = qFromLittleEndian<quint32>(bytes + 14);
    const auto bits = qFromLittleEndian<quint16>(bytes + 28);
    const auto compression = qFromLittleEndian<quint32>(bytes + 30);
    if (headerSize < 40 || bits != 24 || compression != 0) return std::nullopt;
    PlainBitmap bitmap;
    bitmap.pixelOffset = qFromLittleEndian<quint32>(bytes + 10);
    bitmap.width = qFromLittleEndian<qint32>(bytes + 18);
    bitmap.height = qFromLittleEndian<qint32>(bytes + 22);
    bitmap.rowBytes = (qint64{bitmap.width} * 3 + 3) / 4 * 4;
    const qint64 rows = std::abs(qint64{bitmap.height});
    if (bitmap.width <= 0 || rows == 0 || file.size() < bitmap.pixelOffset + rows * bitmap.rowBytes) {
        return std::nullopt;
    }
    return bitmap;
}

#if defined(Q_OS_UNIX)
// The header and the rows bottom-up with few large writes straight from the canvas, where a row
// by row write through QFile's buffer makes thousands of calls. Only for rows without padding.
// Returns false with errno set when a write fails.
bool writeRows(int handle, const std::array<char, 54>& header, const QImage& canvas) {
    std::vector<iovec> parts;
    parts.reserve(std::size_t(canvas.height()) + 1);
    parts.push_back({const_cast<char*>(header.data()), header.size()});
    const auto rowBytes = std::size_t(canvas.width()) * 3;
    for (int y = canvas.height() - 1; y >= 0; --y)
        parts.push_back({const_cast<uchar*>(canvas.constScanLine(y)), rowBytes});
    std::size_t next = 0;
    while (next < parts.size()) {
        if (parts[next].iov_len == 0) {
            ++next;
            continue;
        }
        const int count = int(std::min<std::size_t>(IOV_MAX, parts.size() - next));
        ssize_t written = ::writev(handle, parts.data() + next, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Move past what was written, also when the system wrote only part of it.
        while (written > 0) {
            iovec& part = parts[next];
            const auto taken = std::min<std::size_t>(std::size_t(written), part.iov_len);
            part.iov_base = static_cast<char*>(part.iov_base) + taken;
            part.iov_len -= taken;
            written -= ssize_t(taken);
            if (part.iov_len == 0) ++next;
        }
    }
    return true;
}
#endif

// The pixel rectangle of a tile in a picture of the given size.
QRect tileRect(const QPoint& tile, int blockTiles, int width, int height) {
    const int w = width / blockTiles, h = height / blockTiles;
    return QRect(tile.x() * w, tile.y() * h, w, h);
}

// The tile's rectangle widened by `margin` pixels on every side, within the picture.
QRect whiteRect(const QPoint& tile, int blockTiles, int margin, int width, int height) {
    return tileRect(tile, blockTiles, width, height)
        .adjusted(-margin, -margin, margin, margin)
        .intersected(QRect(0, 0, width, height));
}

}  // namespace

void restoreWhite(const QString& path, const std::vector<QPoint>& tiles, int blockTiles, int margin) {
    if (tiles.empty()) return;
    QFile file(path);
    const auto fail = [&] {
        throw BuildFailure{QStringLiteral("Cannot restore white in the bitmap %1: %2").arg(path, file.errorString())};
    };
    if (!file.open(QIODevice::ReadWrite)) return;
    if (const auto bitmap = plainBitmap(file)) {
        const int rows = std::abs(bitmap->height);
        // The tiles of one row of tiles share their rows of the file: each such band is read,
        // patched and written back whole, where a write per row and tile made thousands of calls.
        std::map<int, std::vector<QRect>> bands;
        for (const QPoint& tile : tiles) {
            const QRect area = whiteRect(tile, blockTiles, margin, bitmap->width, rows);
            if (!area.isEmpty()) bands[area.top()].push_back(area);
        }
        for (const auto& [top, areas] : bands) {
            const int bottom = areas.front().bottom();
            const int firstFileRow = bitmap->height > 0 ? rows - 1 - bottom : top;
            const qint64 offset = bitmap->pixelOffset + firstFileRow * bitmap->rowBytes;
            const qint64 size = qint64{bottom - top + 1} * bitmap->rowBytes;
            if (!file.seek(offset)) fail();
            QByteArray band = file.read(size);
            if (band.size() != size) fail();
            for (const QRect& area : areas) {
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    const int fileRow = bitmap->height > 0 ? rows - 1 - y : y;
                    std::memset(band.data() + (fileRow - firstFileRow) * bitmap->rowBytes + qint64{area.left()} * 3,
                                0xFF, std::size_t(area.width()) * 3);
                }
            }
            if (!file.seek(offset) || file.write(band) != size) fail();
        }
        if (!file.flush()) fail();
        return;
    }
    // Any other form a converter may leave: read it whole and write it as our own bitmap.
    file.close();
    QImage picture(path, "BMP");
    if (picture.isNull()) return;
    picture.convertTo(QImage::Format_BGR888);
    for (const QPoint& tile : tiles) {
        const QRect area = whiteRect(tile, blockTiles, margin, picture.width(), picture.height());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            std::memset(picture.scanLine(y) + 3 * area.left(), 0xFF, std::size_t(area.width()) * 3);
        }
    }
    saveBitmap(picture, path);
}

void keepOffNull(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return;
    const auto bitmap = plainBitmap(file);
    if (!bitmap) return;
    const qint64 size = std::abs(qint64{bitmap->height}) * bitmap->rowBytes;
    const auto fail = [&] {
        throw BuildFailure{QStringLiteral("Cannot take white off the bitmap %1: %2").arg(path, file.errorString())};
    };
    if (!file.seek(bitmap->pixelOffset)) fail();
    QByteArray pixels = file.read(size);
    if (pixels.size() != size) fail();
    bool changed = false;
    for (qint64 row = 0; row < size; row += bitmap->rowBytes) {
        auto* p = reinterpret_cast<uchar*>(pixels.data() + row);
        for (qint64 k = 0; k < qint64{bitmap->width} * 3; k += 3) {
            if (p[k] == 255 && p[k + 1] == 255 && p[k + 2] == 255) {
                p[k] = p[k + 1] = p[k + 2] = 254;
                changed = true;
            }
        }
    }
    if (changed && (!file.seek(bitmap->pixelOffset) || file.write(pixels) != size || !file.flush())) fail();
}

void saveBitmap(const QImage& canvas, const QString& path) {
    Q_ASSERT(canvas.format() == QImage::Format_BGR888);
    QFile file(path);
    const auto fail = [&] {
        throw BuildFailure{QStringLiteral("Cannot save the bitmap %1: %2").arg(path, file.errorString())};
    };
    // An older bitmap is removed rather than truncated: ext4 forces the writeback of a file
    // truncated and written again when it is closed, in the writer's time.
    QFile::remove(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail();

    const int width = canvas.width(), height = canvas.height();
    const qint64 pixelRow = qint64{width} * 3;
    const qint64 rowBytes = (pixelRow + 3) / 4 * 4;
    const std::array<char, 54> header = bitmapHeader(width, height, rowBytes);
#if defined(Q_OS_UNIX)
    if (rowBytes == pixelRow) {
        if (!writeRows(file.handle(), header, canvas)) {
            throw BuildFailure{QStringLiteral("Cannot save the bitmap %1: %2").arg(path, qt_error_string(errno))};
        }
        file.close();
        return;
    }
#endif
    if (file.write(header.data(), header.size()) != qint64(header.size())) fail();

    // BGR888 keeps blue, green, red in memory order, as the bitmap stores them.
    const char padding[3] = {};
    for (int y = height - 1; y >= 0; --y) {
        if (file.write(reinterpret_cast<const char*>(canvas.constScanLine(y)), pixelRow) != pixelRow) fail();
        if (rowBytes > pixelRow && file.write(padding, rowBytes - pixelRow) != rowBytes - pixelRow) fail();
    }
    if (!file.flush()) fail();
    file.close();
}

}  // namespace ts
