/*
 * Builds the text lines of the compiler's control file for one block from a ControlBlock:
 * controlHead gives the source sections up to DestDir and controlTail the lines after it, so a
 * writer puts the head first and the tail after it. The head is either a plain single source or a
 * multi-source layout numbered pictures first, then the blend mask, then the land/water mask.
 * Every number goes through numberText, so all values share that helper's formatting.
 */
#include "core/scenery/control_lines.h"

#include <algorithm>
#include <cmath>

#include "core/platform/number_text.h"

namespace ts {

namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString N(double value) { return numberText(value); }

// Zoom 15 and 16 share one level line. Any other zoom gets an empty string, which controlTail
// takes to mean no LOD line at all.
QString lodLine(std::int16_t zoom) {
    switch (zoom) {
        case 13:
            return QStringLiteral("LOD = 5,13");
        case 14:
            return QStringLiteral("LOD = 5,14");
        case 15:
        case 16:
            return QStringLiteral("LOD = 5,15");
        default:
            return QString();
    }
}

// The block bitmap as a source; the border files spell the pixel-size labels in lower case.
QStringList bitmapSourceLines(const ControlBlock& b, const ImagerySource& picture) {
    // The kinds differ here only in the spelling of the pixel-size labels. The sizes are written
    // as absolute values, so a negative ydim (latitude falling southward) still gives a positive
    // size.
    const bool lowerCaseDims = b.kind == ControlKind::border;
    const BlockGeometry& g = b.geometry;
    return {
        QStringLiteral("Type = BMP"),
        QStringLiteral("SourceDir = ") + quoted(QStringLiteral(".")),
        QStringLiteral("SourceFile = ") + quoted(picture.bmpname),
        QStringLiteral("Layer = Imagery"),
        QStringLiteral("Variation = ") + picture.variation,
        QStringLiteral("NullValue = 255,255,255"),
        QStringLiteral("ulxMap = ") + N(g.corner.lon),
        QStringLiteral("ulyMap = ") + N(g.corner.lat),
        QStringLiteral("Nrows =") + N(g.pixels),
        QStringLiteral("Ncols =") + N(g.pixels),
        (lowerCaseDims ? QStringLiteral("xdim =") : QStringLiteral("Xdim = ")) + N(std::abs(g.xdim)),
        (lowerCaseDims ? QStringLiteral("ydim =") : QStringLiteral("Ydim = ")) + N(std::abs(g.ydim)),
        QStringLiteral("PixelIsPoint = 0"),
        QStringLiteral("SamplingMethod = gaussian"),
    };
}

QStringList destinationLines(const ControlBlock& b) {
    return {QString(), QStringLiteral("[Destination]"), QString(), QStringLiteral("DestDir = ") + quoted(b.destDir)};
}

QStringList maskSourceLines(const ControlBlock& b, const MaskSource& m) {
    const BlockGeometry& g = b.geometry;
    return {
        QStringLiteral("Type = TIFF"),
        QStringLiteral("Layer = None"),
        QStringLiteral("SourceDir = ") + quoted(m.dir),
        QStringLiteral("SourceFile = ") + m.file,
        QStringLiteral("ULXMAP =") + N(g.corner.lon),
        QStringLiteral("ULYMap =") + N(g.corner.lat),
        QStringLiteral("xdim =") + N(std::abs(g.xdim) * g.pixels / m.columns),
        QStringLiteral("ydim =") + N(std::abs(g.ydim) * g.pixels / m.rows),
        QStringLiteral("Nrows =") + N(m.rows),
        QStringLiteral("Ncols =") + N(m.columns),
        QStringLiteral("SamplingMethod = Gaussian"),
    };
}

}  // namespace

QStringList controlHead(const ControlBlock& b) {
    // Without pictures, the block's own bitmap stands in as one source with the default variation
    // "All".
    const std::vector<ImagerySource> pictures =
        b.pictures.empty() ? std::vector<ImagerySource>{{b.bmpname}} : b.pictures;
    const bool blended = b.kind != ControlKind::single;
    // Only an unblended block with no water mask and exactly one picture gets the plain layout.
    // Everything else becomes MultiSource.
    if (!blended && !b.water && pictures.size() == 1) {
        return QStringList{QStringLiteral("[Source]"), QString()} + bitmapSourceLines(b, pictures[0]) +
               destinationLines(b);
    }
    // The pictures first, then the blend mask, then the land/water mask.
    const int count = static_cast<int>(pictures.size());
    // Source numbers start at 1, and 0 marks an absent source. With 4 pictures the blend mask is
    // source 5 and the water mask 6; without a blend mask the water mask is 5.
    const int blend = blended ? count + 1 : 0;
    const int water = b.water ? count + (blended ? 2 : 1) : 0;
    // The highest number used is the count: 1 picture, masked, with water gives max(1, 2, 3) = 3.
    const int sources = std::max({count, blend, water});
    QStringList lines{QStringLiteral("[Source]"), QString(), QStringLiteral("Type = MultiSource"),
                      QStringLiteral("NumberOfSources = %1").arg(sources)};
    for (int k = 0; k < count; ++k) {
        lines << QString() << QStringLiteral("[Source%1]").arg(k + 1) << QString();
        lines << bitmapSourceLines(b, pictures[k]);
        // Every imagery source names the same mask sources by number, so all pictures are cut by
        // the same masks.
        if (blend) lines << QStringLiteral("Channel_BlendMask = %1.0").arg(blend);
        if (water) lines << QStringLiteral("Channel_LandWaterMask = %1.0").arg(water);
    }
    // The masks are appended in the order of their numbers, so the sections run in ascending
    // order.
    if (blend) lines << QString() << QStringLiteral("[Source%1]").arg(blend) << QString() << maskSourceLines(b, b.mask);
    if (water)
        lines << QString() << QStringLiteral("[Source%1]").arg(water) << QString() << maskSourceLines(b, *b.water);
    return lines + destinationLines(b);
}

QStringList controlTail(const ControlBlock& b) {
    QStringList lines{
        QStringLiteral("DestBaseFileName = ") + quoted(b.destBaseFileName),
        QStringLiteral("DestFileType = BGL"),
        (b.kind == ControlKind::border ? QStringLiteral("CompressionQuality=")
                                       : QStringLiteral("CompressionQuality =")) +
            N(b.compression),
    };
    const QString lod = lodLine(b.zoom);
    if (!lod.isEmpty()) lines << lod;
    return lines;
}

}  // namespace ts
