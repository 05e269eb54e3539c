#include "core/scenery/build_strips.h"

namespace ts {

namespace {

// Width and height of the snapped area in blocks of 8 x 8 zoom-15 tiles.
std::int32_t blocksAcross(const TileArea& a) { return (a.xmax + 1 - a.xmin) / 8; }
std::int32_t blocksDown(const TileArea& a) { return (a.ymax + 1 - a.ymin) / 8; }

}  // namespace

std::vector<BlockPosition> blockPositions(const BuildStrip& s) {
    std::vector<BlockPosition> blocks;
    const std::int64_t lastRow = std::int64_t{s.tiley} + s.tilerows - 1;
    const std::int64_t lastColumn = std::int64_t{s.tilex} + s.tilecols - 1;
    for (std::int64_t y = s.tiley; y <= lastRow; y += s.blocktiles) {
        for (std::int64_t x = s.tilex; x <= lastColumn; x += s.blocktiles) {
            blocks.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
    }
    return blocks;
}

BuildStrip mainPassStrip(const TileArea& a, bool highQuality) {
    if (highQuality) return {16, 16, 2 * a.xmin, 2 * a.ymin, 2 * (a.xmax + 1 - a.xmin), 2 * (a.ymax + 1 - a.ymin)};
    return {15, 8, a.xmin, a.ymin, a.xmax + 1 - a.xmin, a.ymax + 1 - a.ymin};
}

std::array<BorderStrip, 4> zoom14Strips(const TileArea& a) {
    const std::int32_t w = blocksAcross(a), h = blocksDown(a);
    const auto strip = [](std::int32_t x, std::int32_t y, std::int32_t cols, std::int32_t rows) {
        return BuildStrip{14, 2, x, y, cols, rows};
    };
    return {{
        {Side::left, strip(a.xmin / 2 - 2, a.ymin / 2 - 2, 1, 4 * h + 4)},
        {Side::right, strip((a.xmax + 1) / 2, a.ymin / 2 - 2, 1, 4 * h + 4)},
        {Side::top, strip(a.xmin / 2, a.ymin / 2 - 2, 4 * w, 1)},
        {Side::bottom, strip(a.xmin / 2, (a.ymax + 1) / 2, 4 * w, 1)},
    }};
}

std::array<BorderStrip, 4> zoom13Strips(const TileArea& a, int i) {
    const std::int32_t w = blocksAcross(a), h = blocksDown(a);
    const auto strip = [](std::int32_t x, std::int32_t y, std::int32_t cols, std::int32_t rows) {
        return BuildStrip{13, 1, x, y, cols, rows};
    };
    return {{
        {Side::left, strip(a.xmin / 4 - 2 - i, a.ymin / 4 - 2 - i, 1, 2 * h + 4 + 2 * i)},
        {Side::right, strip((a.xmax + 1) / 4 + 1 + i, a.ymin / 4 - 2 - i, 1, 2 * h + 4 + 2 * i)},
        {Side::top, strip(a.xmin / 4 - 1 - i, a.ymin / 4 - 2 - i, 2 * w + 2 + 2 * i, 1)},
        {Side::bottom, strip(a.xmin / 4 - 1 - i, (a.ymax + 1) / 4 + 1 + i, 2 * w + 2 + 2 * i, 1)},
    }};
}

std::int64_t buildBlockCount(const TileArea& area, bool highQuality, int border) {
    std::int64_t count = blockPositions(mainPassStrip(area, highQuality)).size();
    if (border > 0) {
        for (const BorderStrip& s : zoom14Strips(area)) count += blockPositions(s.strip).size();
        for (int ring = 0; ring <= border; ++ring) {
            for (const BorderStrip& s : zoom13Strips(area, ring)) count += blockPositions(s.strip).size();
        }
    }
    return count;
}

QString sideSection(Side side) {
    switch (side) {
        case Side::left:
            return QStringLiteral("REM links");
        case Side::right:
            return QStringLiteral("REM rechts");
        case Side::top:
            return QStringLiteral("REM oben");
        case Side::bottom:
            return QStringLiteral("REM unten");
    }
    return QString();
}

QString sideMask(std::int16_t borderpass, const BuildStrip& strip, std::int32_t y) {
    const bool first = y == strip.tiley;
    const bool last = y == strip.tiley + strip.tilerows - 1;
    switch (borderpass) {
        case 1:
            return first ? QStringLiteral("LO.tif") : last ? QStringLiteral("LU.tif") : QStringLiteral("L.tif");
        case 2:
            return first ? QStringLiteral("RO.tif") : last ? QStringLiteral("RU.tif") : QStringLiteral("R.tif");
        case 3:
            return QStringLiteral("O.tif");
        case 4:
            return QStringLiteral("U.tif");
        default:
            return QString();
    }
}

}  // namespace ts
