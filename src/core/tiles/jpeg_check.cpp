#include "core/tiles/jpeg_check.h"

#include <QBuffer>
#include <QImageReader>
#include <cstring>

namespace ts {

namespace {

constexpr uchar markerStart = 0xFF;
constexpr uchar startOfScan = 0xDA;
constexpr uchar endOfImage = 0xD9;

bool isRestart(uchar marker) { return marker >= 0xD0 && marker <= 0xD7; }

}  // namespace

bool cleanSingleScan(const QByteArray& content) {
    const auto* data = reinterpret_cast<const uchar*>(content.constData());
    const qsizetype size = content.size();
    // The segments before the scan, each a marker and a length.
    qsizetype at = 2;
    for (;;) {
        if (at + 4 > size || data[at] != markerStart) return false;
        const uchar marker = data[at + 1];
        if (marker == markerStart) {
            ++at;  // fill byte
            continue;
        }
        if (marker == endOfImage || isRestart(marker) || marker == 0x01 || marker == 0xD8) return false;
        at += 2 + ((data[at + 2] << 8) | data[at + 3]);
        if (marker == startOfScan) break;
    }
    // The coded data: a 0xFF is followed by a stuffed 0, a restart marker, a fill byte or the end.
    while (at < size) {
        const void* found = std::memchr(data + at, markerStart, static_cast<size_t>(size - at));
        if (!found) return false;
        at = static_cast<const uchar*>(found) - data;
        if (at + 1 >= size) return false;
        const uchar next = data[at + 1];
        if (next == endOfImage) return true;
        if (next != 0 && next != markerStart && !isRestart(next)) return false;
        at += next == markerStart ? 1 : 2;
    }
    return false;
}

bool endsWithEndMarker(const QByteArray& content) {
    qsizetype end = content.size();
    while (end > 0) {
        const auto byte = static_cast<uchar>(content[end - 1]);
        if (byte != 0x00 && byte != ' ' && byte != '\r' && byte != '\n' && byte != '\t') break;
        --end;
    }
    return end >= 4 && static_cast<uchar>(content[end - 2]) == markerStart &&
           static_cast<uchar>(content[end - 1]) == endOfImage;
}

bool jpegLoads(const QByteArray& content) {
    if (!endsWithEndMarker(content)) return false;
    QBuffer buffer;
    buffer.setData(content);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    if (!size.isValid()) return false;
    if (cleanSingleScan(content)) return true;
    reader.setScaledSize((size + QSize(7, 7)) / 8);
    return !reader.read().isNull();
}

}  // namespace ts
