#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>
#include <functional>
#include <thread>
#include <vector>

namespace ts {

// The hidden canvas on which a block is assembled (Picture2). One canvas serves a whole pass and
// one decode buffer serves every tile: first touch of fresh memory costs more than the painting.
class BlockCanvas {
public:
    BlockCanvas() = default;
    BlockCanvas(const BlockCanvas&) = delete;
    BlockCanvas& operator=(const BlockCanvas&) = delete;
    ~BlockCanvas();  // waits for a prefetch still decoding

    // Clears the canvas to white and sizes it to edge x edge pixels; memory is kept while the
    // size stays. A canvas that cannot be allocated is a BuildFailure.
    void reset(int edge);

    // Loads the picture file and draws it at its own size with its top-left corner at (x, y).
    // Returns the decoded picture for the preview; a file that is not a picture is a BuildFailure.
    const QImage& paint(const QString& file, int x, int y);

    // A picture to paint: its file and the canvas position of its top-left corner.
    struct Tile {
        QString file;
        int x = 0;
        int y = 0;
        bool operator==(const Tile&) const = default;
    };

    // Paints the pictures as paint() does, one after another, and hands each painted picture to
    // `shown` in their order. JPEG tiles that fall wholly onto the canvas are decoded on all cores
    // straight into its rows; any other picture, and any that fails there, takes paint(), so the
    // first one that is not a picture is the BuildFailure.
    void paintAll(const std::vector<Tile>& tiles, const std::function<void(const QImage&)>& shown);

    // Starts decoding the JPEG tiles of the next block onto a second canvas of this size, on one
    // thread of its own, while the caller waits for the converter with this block's bitmap. A
    // paintAll with the same tiles then takes that canvas instead of decoding; any other call
    // drops it. Tiles it could not decode are painted by paintAll as ever.
    void prefetch(std::vector<Tile> tiles);

    // Saves the canvas as a 24-bit Windows bitmap.
    void save(const QString& path) const;

private:
    // Waits for a prefetch; `keep` false drops its result.
    void finishPrefetch(bool keep);

    QImage canvas_;   // BGR888: the bitmap's own byte order, written row by row
    QImage tile_;     // decode buffer, reused while tiles keep their size and format
    QImage preview_;  // a tile decoded into the canvas, copied out for the preview
    QImageReader reader_;
    QImage ahead_;                    // the second canvas of a prefetch
    std::vector<Tile> aheadTiles_;    // what it holds or is decoding
    std::vector<char> aheadDecoded_;  // which of them it decoded
    std::thread aheadThread_;
};

}  // namespace ts
