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
    finishPrefetch(false);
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

namespace {

constexpr int tileEdge = 256;

// Decodes the JPEG tiles that fall wholly onto `canvas` straight into its rows, on `workers`
// threads (each takes every workers-th tile; the tiles of a block never overlap). Returns which
// it decoded.
std::vector<char> decodeTiles(QImage& canvas, const std::vector<BlockCanvas::Tile>& tiles, int workers) {
    const qsizetype stride = canvas.bytesPerLine();
    uchar* bits = canvas.bits();
    const int width = canvas.width(), height = canvas.height();
    std::vector<char> decoded(tiles.size(), 0);
    const auto work = [&](int worker) {
        for (std::size_t i = std::size_t(worker); i < tiles.size(); i += std::size_t(workers)) {
            const BlockCanvas::Tile& tile = tiles[i];
            const bool fits = tile.x >= 0 && tile.y >= 0 && tile.x + tileEdge <= width && tile.y + tileEdge <= height;
            try {
                decoded[i] =
                    fits && decodeJpegRows(tile.file, bits + tile.y * stride + 3 * tile.x, stride, tileEdge, tileEdge);
            } catch (const std::exception&) {
                decoded[i] = 0;  // out of memory for the file: paint() reports it
            }
        }
    };
    std::vector<std::thread> threads;
    try {
        for (int worker = 1; worker < workers; ++worker) threads.emplace_back(work, worker);
    } catch (const std::exception&) {
        // No more threads to be had: the tiles they would take are painted one by one later.
    }
    work(0);
    for (std::thread& thread : threads) thread.join();
    return decoded;
}

}  // namespace

BlockCanvas::~BlockCanvas() { finishPrefetch(false); }

void BlockCanvas::finishPrefetch(bool keep) {
    if (aheadThread_.joinable()) aheadThread_.join();
    if (!keep) aheadTiles_.clear();
}

void BlockCanvas::prefetch(std::vector<Tile> tiles) {
    finishPrefetch(false);
    if (tiles.empty() || canvas_.isNull()) return;
    if (ahead_.size() != canvas_.size()) {
        ahead_ = QImage();
        ahead_ = hugePageImage(canvas_.width());
        if (ahead_.isNull()) return;  // no room for it: the tiles are decoded when painted
        std::memset(ahead_.bits(), 0xFF, std::size_t(ahead_.sizeInBytes()));
    }
    ahead_.bits();  // detached here, before the thread writes into it
    aheadTiles_ = std::move(tiles);
    aheadDecoded_.clear();
    try {
        aheadThread_ = std::thread([this] {
            try {
                aheadDecoded_ = decodeTiles(ahead_, aheadTiles_, 1);
            } catch (const std::exception&) {
                aheadDecoded_.clear();  // out of memory: paintAll decodes the tiles itself
            }
        });
    } catch (const std::exception&) {
        aheadTiles_.clear();
    }
}

void BlockCanvas::paintAll(const std::vector<Tile>& tiles, const std::function<void(const QImage&)>& shown) {
    constexpr int edge = tileEdge;
    finishPrefetch(true);
    std::vector<char> decoded;
    if (tiles.empty()) {
        aheadTiles_.clear();
        return;
    }
    if (!aheadTiles_.empty() && aheadTiles_ == tiles && aheadDecoded_.size() == tiles.size() &&
        ahead_.size() == canvas_.size()) {
        std::swap(canvas_, ahead_);
        decoded = std::move(aheadDecoded_);
    } else {
        const int workers = int(
            std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::min<std::size_t>(8, tiles.size())));
        decoded = decodeTiles(canvas_, tiles, workers);
    }
    aheadTiles_.clear();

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
