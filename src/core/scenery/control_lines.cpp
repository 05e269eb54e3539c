#include "core/scenery/control_lines.h"

#include <cmath>

#include "core/platform/number_text.h"

namespace ts {

namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString N(double value) { return numberText(value); }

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
QStringList bitmapSourceLines(const ControlBlock& b) {
    const bool lowerCaseDims = b.kind == ControlKind::border;
    const BlockGeometry& g = b.geometry;
    return {
        QStringLiteral("Type = BMP"),
        QStringLiteral("SourceDir = ") + quoted(QStringLiteral(".")),
        QStringLiteral("SourceFile = ") + quoted(b.bmpname),
        QStringLiteral("Layer = Imagery"),
        QStringLiteral("Variation = All"),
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

// A block with a water mask: the bitmap, the blend mask where the kind has one, the water mask.
QStringList waterHead(const ControlBlock& b) {
    const bool blended = b.kind != ControlKind::single;
    const QString water = QString::number(blended ? 3 : 2);
    QStringList lines{QStringLiteral("[Source]"),
                      QString(),
                      QStringLiteral("Type = MultiSource"),
                      QStringLiteral("NumberOfSources = ") + water,
                      QString(),
                      QStringLiteral("[Source1]"),
                      QString()};
    lines += bitmapSourceLines(b);
    if (blended) lines << QStringLiteral("Channel_BlendMask = 2.0");
    lines << QStringLiteral("Channel_LandWaterMask = ") + water + QStringLiteral(".0") << QString();
    if (blended) lines += QStringList{QStringLiteral("[Source2]"), QString()} + maskSourceLines(b, b.mask) << QString();
    lines += QStringList{QStringLiteral("[Source") + water + QLatin1Char(']'), QString()} +
             maskSourceLines(b, *b.water) + destinationLines(b);
    return lines;
}

}  // namespace

QStringList controlHead(const ControlBlock& b) {
    if (b.water) return waterHead(b);
    if (b.kind == ControlKind::single) {
        return QStringList{QStringLiteral("[Source]"), QString()} + bitmapSourceLines(b) + destinationLines(b);
    }
    return QStringList{QStringLiteral("[Source]"),
                       QString(),
                       QStringLiteral("Type = MultiSource"),
                       QStringLiteral("NumberOfSources = 2"),
                       QString(),
                       QStringLiteral("[Source1]"),
                       QString()} +
           bitmapSourceLines(b) +
           QStringList{QStringLiteral("Channel_BlendMask = 2.0"), QString(), QStringLiteral("[Source2]"), QString()} +
           maskSourceLines(b, b.mask) + destinationLines(b);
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
