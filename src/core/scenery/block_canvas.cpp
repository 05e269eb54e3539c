#include "core/scenery/block_canvas.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#include "core/scenery/bitmap_file.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/canvas_memory.h"
#include "core/scenery/jpeg_rows.h"

namespace ts {

void BlockCanvas::reset(int edge) {
    if (canvas_.width() != edge || canvas_.height() != edge) {
        canvas_ = QImage();  // release the old canvas before allocating the new one
        canvas_ = hugePageImage(edge);
        if (canvas_.isNull()) {
            throw BuildFailure{QStringLiteral("Cannot allocate the canvas of %1 x %1 pixels").arg(edge)};
        }
    }
    // Rows of a tile-sized edge carry no padding: white is every byte at 255.
    std::memset(canvas_.bits(), 0xFF, std::size_t(canvas_.sizeInBytes()));
}

void BlockCanvas::paintAll(const std::vector<Tile>& tiles, const std::function<void(const QImage&)>& shown) {
    constexpr int edge = 256;
    const qsizetype stride = canvas_.bytesPerLine();
    uchar* bits = canvas_.bits();
    const auto fits = [&](const Tile& tile) {
        return tile.x >= 0 && tile.y >= 0 && tile.x + edge <= canvas_.width() && tile.y + edge <= canvas_.height();
    };
    // Each worker takes every `workers`-th tile; the tiles never overlap on a block's canvas.
    std::vector<char> decoded(tiles.size(), 0);
    const int workers =
        int(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::min<std::size_t>(8, tiles.size())));
    const auto work = [&](int worker) {
        for (std::size_t i = std::size_t(worker); i < tiles.size(); i += std::size_t(workers)) {
            const Tile& tile = tiles[i];
            try {
                decoded[i] =
                    fits(tile) && decodeJpegRows(tile.file, bits + tile.y * stride + 3 * tile.x, stride, edge, edge);
            } catch (const std::exception&) {
                decoded[i] = 0;  // out of memory for the file: paint() reports it
            }
        }
    };
    std::vector<std::thread> threads;
    try {
        for (int worker = 1; worker < workers; ++worker) threads.emplace_back(work, worker);
    } catch (const std::exception&) {
        // No more threads to be had: the tiles they would take are painted one by one below.
    }
    work(0);
    for (std::thread& thread : threads) thread.join();

    if (preview_.width() != edge || preview_.height() != edge) preview_ = QImage(edge, edge, QImage::Format_BGR888);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Tile& tile = tiles[i];
        if (!decoded[i]) {
            shown(paint(tile.file, tile.x, tile.y));
            continue;
        }
        for (int row = 0; row < edge; ++row)
            std::memcpy(preview_.scanLine(row), canvas_.constScanLine(tile.y + row) + 3 * tile.x, 3 * edge);
        shown(preview_);
    }
}

const QImage& BlockCanvas::paint(const QString& file, int x, int y) {
    reader_.setFileName(file);
    if (!reader_.read(&tile_)) {
        throw BuildFailure{QStringLiteral("Cannot load the picture %1: %2").arg(file, reader_.errorString())};
    }
    if (tile_.format() != QImage::Format_RGB32 && tile_.format() != QImage::Format_ARGB32) {
        tile_.convertTo(QImage::Format_RGB32);
    }

    // The part of the picture that falls onto the canvas.
    const int left = std::max(0, -x), top = std::max(0, -y);
    const int right = std::min(tile_.width(), canvas_.width() - x);
    const int bottom = std::min(tile_.height(), canvas_.height() - y);
    for (int row = top; row < bottom; ++row) {
        const auto* source = reinterpret_cast<const QRgb*>(tile_.constScanLine(row));
        uchar* target = canvas_.scanLine(y + row) + 3 * (x + left);
        for (int column = left; column < right; ++column) {
            const QRgb pixel = source[column];
            *target++ = static_cast<uchar>(qBlue(pixel));
            *target++ = static_cast<uchar>(qGreen(pixel));
            *target++ = static_cast<uchar>(qRed(pixel));
        }
    }
    return tile_;
}

void BlockCanvas::save(const QString& path) const { saveBitmap(canvas_, path); }

}  // namespace ts
