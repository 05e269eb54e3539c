#include "core/scenery/control_lines.h"

#include <cmath>

#include "core/app/paths.h"
#include "core/platform/number_text.h"
#include "core/scenery/block_names.h"

namespace ts {

namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString N(double value) { return numberText(value); }

// The BGL cache without its closing separator: the compiler's destination directory.
QString destDir(const JobState& state) { return Paths(state.basedir).bglCacheDir().chopped(separator().size()); }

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
QStringList bitmapSourceLines(const JobState& s, bool lowerCaseDims) {
    return {
        QStringLiteral("Type = BMP"),
        QStringLiteral("SourceDir = ") + quoted(QStringLiteral(".")),
        QStringLiteral("SourceFile = ") + quoted(s.bmpname),
        QStringLiteral("Layer = Imagery"),
        QStringLiteral("Variation = All"),
        QStringLiteral("NullValue = 255,255,255"),
        QStringLiteral("ulxMap = ") + N(s.lon),
        QStringLiteral("ulyMap = ") + N(s.lat),
        QStringLiteral("Nrows =") + N(s.mosaicsize),
        QStringLiteral("Ncols =") + N(s.mosaicsize),
        (lowerCaseDims ? QStringLiteral("xdim =") : QStringLiteral("Xdim = ")) + N(std::abs(s.xdim)),
        (lowerCaseDims ? QStringLiteral("ydim =") : QStringLiteral("Ydim = ")) + N(std::abs(s.ydim)),
        QStringLiteral("PixelIsPoint = 0"),
        QStringLiteral("SamplingMethod = gaussian"),
    };
}

QStringList destinationLines(const JobState& s) {
    return {QString(), QStringLiteral("[Destination]"), QString(), QStringLiteral("DestDir = ") + quoted(destDir(s))};
}

QStringList singleSourceHead(const JobState& s) {
    return QStringList{QStringLiteral("[Source]"), QString()} + bitmapSourceLines(s, false) + destinationLines(s);
}

QStringList multiSourceHead(const JobState& s, ControlKind kind, const QString& maskSourceFile) {
    const bool border = kind == ControlKind::border;
    // The mask source covers the block: the general mask with 4096 pixels a side, a side mask
    // with the bitmap's own pixel count and 256 times its pixel size.
    const double maskDivisor = border ? 256 : 4096;
    const double maskPixels = border ? s.mosaicsize : 4096;
    return QStringList{
               QStringLiteral("[Source]"),
               QString(),
               QStringLiteral("Type = MultiSource"),
               QStringLiteral("NumberOfSources = 2"),
               QString(),
               QStringLiteral("[Source1]"),
               QString(),
           } +
           bitmapSourceLines(s, border) +
           QStringList{
               QStringLiteral("Channel_BlendMask = 2.0"),
               QString(),
               QStringLiteral("[Source2]"),
               QString(),
               QStringLiteral("Type = TIFF"),
               QStringLiteral("Layer = None"),
               QStringLiteral("SourceDir = ") + quoted(border ? Paths(s.basedir).sourceDir() : QStringLiteral(".")),
               QStringLiteral("SourceFile = ") + maskSourceFile,
               QStringLiteral("ULXMAP =") + N(s.lon),
               QStringLiteral("ULYMap =") + N(s.lat),
               QStringLiteral("xdim =") + N(std::abs(s.xdim / maskDivisor)),
               QStringLiteral("ydim =") + N(std::abs(s.ydim / maskDivisor)),
               QStringLiteral("Nrows =") + N(maskPixels),
               QStringLiteral("Ncols =") + N(maskPixels),
               QStringLiteral("SamplingMethod = Gaussian"),
           } +
           destinationLines(s);
}

}  // namespace

QStringList controlHead(const JobState& state, ControlKind kind, const QString& maskSourceFile) {
    return kind == ControlKind::single ? singleSourceHead(state) : multiSourceHead(state, kind, maskSourceFile);
}

QStringList controlTail(const JobState& s, ControlKind kind, std::int32_t blockx, std::int32_t blocky) {
    const QString name = bglBaseName(s.zoom, blockSeparator(s.borderpass), blockx, blocky);
    QStringList lines{
        QStringLiteral("DestBaseFileName = ") + quoted(name),
        QStringLiteral("DestFileType = BGL"),
        (kind == ControlKind::border ? QStringLiteral("CompressionQuality=") : QStringLiteral("CompressionQuality =")) +
            N(s.compression),
    };
    const QString lod = lodLine(s.zoom);
    if (!lod.isEmpty()) lines << lod;
    return lines;
}

}  // namespace ts
