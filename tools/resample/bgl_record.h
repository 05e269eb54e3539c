#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pixel_checksum.h"

namespace resample {

// One source of a compiled block as the stand-in compiler found it: the georeference and sizes as
// the control file states them, and what the picture file actually held.
struct BglSource {
    QString sourceFile;  // SourceFile as the control file names it
    double ulxMap = 0;   // degrees
    double ulyMap = 0;
    double xdim = 0;  // degrees per pixel
    double ydim = 0;
    int nrows = 0;  // as stated
    int ncols = 0;
    int width = 0;  // of the picture read
    int height = 0;
    int bitsPerPixel = 0;                       // as the file declares it
    QString checksum;                           // 16 hex digits, see bitmapChecksum / maskChecksum
    QString variation = QStringLiteral("All");  // of a bitmap: the months, or "Night", it shows

    bool operator==(const BglSource&) const = default;
};

// What the stand-in writes as DestDir/DestBaseFileName.bgl: a small CR LF text record, not a real
// scenery file, so that tests can check what was compiled.
struct BglRecord {
    QString controlFile;  // file name of the control file
    QString type;         // "BMP" (one source) or "MultiSource" (bitmap and blend mask)
    QString destBaseFileName;
    int compressionQuality = 0;
    QString lod;        // as written, "5,15"; empty when the control file has none
    QString nullValue;  // of the bitmap source, "255,255,255"
    BglSource imagery;
    std::vector<BglSource> moreImagery;  // the other pictures of the year, with their variations
    std::optional<BglSource> mask;       // MultiSource with a blend mask only
    double blendMaskChannel = 0;         // Channel_BlendMask of the bitmap source; MultiSource only
    std::optional<BglSource> water;      // the land/water mask, when the control file names one
    QString landWaterMaskChannel;        // Channel_LandWaterMask as written, "2.0"

    bool operator==(const BglRecord&) const = default;
};

QByteArray bglRecordText(const BglRecord& record);

// Reads a record written by the stand-in; std::nullopt (and the fault in `error`) for anything else.
std::optional<BglRecord> readBglRecord(const QString& path, QString* error = nullptr);
std::optional<BglRecord> parseBglRecord(const QByteArray& text, QString* error = nullptr);

// The checksum of a picture as a bitmap source (blue, green, red) and as a blend mask (grey).
QString bitmapChecksum(const QImage& picture);
QString maskChecksum(const QImage& picture);

}  // namespace resample
