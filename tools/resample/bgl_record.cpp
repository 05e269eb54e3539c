/*
 * Writes and reads back a CR LF text record: a format line, a [Record] section of `key = value`
 * lines, then one section per picture source ([Imagery], [Imagery2]…, [Mask], [Water]).
 * bglRecordText and parseBglRecord mirror each other. Numbers go out in shortest exact form and
 * parse back to the same double. The channel keys are written exactly where the parser demands
 * them. The checksum helpers give a source's Checksum from a QImage through PixelChecksum.
 */
#include "bgl_record.h"

#include <QFile>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <map>

namespace resample {

namespace {

// Parsing rejects any text whose first line is not exactly this.
constexpr char formatLine[] = "TileScenery resample stand-in record 1";

QString numberText(double value) {
    char buffer[40];
    // std::to_chars without a precision gives the shortest text that from_chars reads back to the
    // same double, e.g. 0.1 as "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest exact form
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Only a finite number spanning the whole text passes. Empty text, leading spaces, trailing
// characters, "inf", "nan" or a leading "+" all give nullopt.
std::optional<double> number(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    double value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (bytes.isEmpty() || result.ec != std::errc() || result.ptr != bytes.constData() + bytes.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Variation is left out when it is "All", which readSource restores by leaving the field at its
// default.
void addSource(QStringList& lines, const char* section, const BglSource& source) {
    lines << QString() << QStringLiteral("[%1]").arg(QLatin1String(section));
    lines << "SourceFile = " + source.sourceFile;
    lines << "ulxMap = " + numberText(source.ulxMap) << "ulyMap = " + numberText(source.ulyMap);
    lines << "Xdim = " + numberText(source.xdim) << "Ydim = " + numberText(source.ydim);
    lines << QStringLiteral("Nrows = %1").arg(source.nrows) << QStringLiteral("Ncols = %1").arg(source.ncols);
    lines << QStringLiteral("Width = %1").arg(source.width) << QStringLiteral("Height = %1").arg(source.height);
    lines << QStringLiteral("BitsPerPixel = %1").arg(source.bitsPerPixel);
    lines << "Checksum = " + source.checksum;
    if (source.variation != QLatin1String("All")) lines << "Variation = " + source.variation;
}

using Sections = std::map<QString, std::map<QString, QString>>;

// Stops at the first missing or unparsable key, with its text in `fault`; the && chain fixes the
// order keys are checked in. Integer keys go through the double parser and are truncated, so
// "12.7" reads as 12.
bool readSource(const std::map<QString, QString>& keys, BglSource& source, QString& fault) {
    auto text = [&](const char* key, QString& into) {
        const auto it = keys.find(QLatin1String(key));
        if (it == keys.end()) {
            fault = QStringLiteral("key %1 missing").arg(QLatin1String(key));
            return false;
        }
        into = it->second;
        return true;
    };
    auto real = [&](const char* key, double& into) {
        QString value;
        if (!text(key, value)) return false;
        const auto parsed = number(value);
        if (!parsed) fault = QStringLiteral("%1 = %2 is not a number").arg(QLatin1String(key), value);
        into = parsed.value_or(0);
        return parsed.has_value();
    };
    auto whole = [&](const char* key, int& into) {
        double value = 0;
        if (!real(key, value)) return false;
        into = static_cast<int>(value);
        return true;
    };
    if (const auto it = keys.find(QStringLiteral("Variation")); it != keys.end()) source.variation = it->second;
    return text("SourceFile", source.sourceFile) && real("ulxMap", source.ulxMap) && real("ulyMap", source.ulyMap) &&
           real("Xdim", source.xdim) && real("Ydim", source.ydim) && whole("Nrows", source.nrows) &&
           whole("Ncols", source.ncols) && whole("Width", source.width) && whole("Height", source.height) &&
           whole("BitsPerPixel", source.bitsPerPixel) && text("Checksum", source.checksum);
}

}  // namespace

// Channel_BlendMask and Channel_LandWaterMask are written only with their Mask or Water section,
// the pairing parseBglRecord requires.
QByteArray bglRecordText(const BglRecord& record) {
    QStringList lines;
    lines << QLatin1String(formatLine);
    lines << QString() << QStringLiteral("[Record]");
    lines << "ControlFile = " + record.controlFile << "Type = " + record.type;
    lines << "DestBaseFileName = " + record.destBaseFileName;
    lines << QStringLiteral("CompressionQuality = %1").arg(record.compressionQuality);
    lines << "LOD = " + record.lod << "NullValue = " + record.nullValue;
    if (record.mask) lines << "Channel_BlendMask = " + numberText(record.blendMaskChannel);
    if (record.water) lines << "Channel_LandWaterMask = " + record.landWaterMaskChannel;
    addSource(lines, "Imagery", record.imagery);
    // Extra sources are numbered from 2, [Imagery2] for moreImagery[0], matching the parser's
    // count from 2.
    for (std::size_t k = 0; k < record.moreImagery.size(); ++k)
        addSource(lines, ("Imagery" + std::to_string(k + 2)).c_str(), record.moreImagery[k]);
    if (record.mask) addSource(lines, "Mask", *record.mask);
    if (record.water) addSource(lines, "Water", *record.water);
    // A CR LF follows the last line too; the parser skips the empty piece this leaves.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

std::optional<BglRecord> parseBglRecord(const QByteArray& text, QString* error) {
    auto fail = [&](const QString& fault) -> std::optional<BglRecord> {
        if (error) *error = fault;
        return std::nullopt;
    };
    // Splits only on CR LF. Text with bare LF line ends stays one line and fails the format-line
    // check.
    const QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    if (lines.isEmpty() || lines.first() != QLatin1String(formatLine)) return fail("not a stand-in record");
    Sections sections;
    QString section;
    for (const QString& line : lines.mid(1)) {
        if (line.isEmpty()) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // The first " = " divides key from value, so a value may itself contain " = ". A key
        // repeated in a section keeps its last value.
        const qsizetype equals = line.indexOf(QStringLiteral(" = "));
        if (equals < 0 || section.isEmpty()) return fail("unreadable line: " + line);
        sections[section][line.left(equals)] = line.mid(equals + 3);
    }
    // operator[] adds an empty [Record] when it is absent, which then fails as incomplete.
    // std::map references stay valid while later lookups insert more sections.
    const auto& head = sections["Record"];
    auto get = [&](const char* key) {
        const auto it = head.find(QLatin1String(key));
        return it == head.end() ? std::optional<QString>() : std::optional<QString>(it->second);
    };
    BglRecord record;
    const auto controlFile = get("ControlFile"), type = get("Type"), name = get("DestBaseFileName"),
               quality = get("CompressionQuality"), lod = get("LOD"), nullValue = get("NullValue");
    if (!controlFile || !type || !name || !quality || !lod || !nullValue) return fail("[Record] is incomplete");
    record.controlFile = *controlFile;
    record.type = *type;
    record.destBaseFileName = *name;
    // QString::toInt gives 0 for text that is not an integer, so a bad CompressionQuality does not
    // fail the parse.
    record.compressionQuality = quality->toInt();
    record.lod = *lod;
    record.nullValue = *nullValue;
    QString fault;
    // A missing [Imagery] is created empty here and reported by its first key, SourceFile.
    if (!readSource(sections["Imagery"], record.imagery, fault)) return fail("[Imagery] " + fault);
    // Counts up from Imagery2 and stops at the first number absent, so [Imagery4] without
    // [Imagery3] is ignored.
    for (int k = 2; sections.count(QStringLiteral("Imagery%1").arg(k)); ++k) {
        BglSource more;
        if (!readSource(sections[QStringLiteral("Imagery%1").arg(k)], more, fault))
            return fail(QStringLiteral("[Imagery%1] ").arg(k) + fault);
        record.moreImagery.push_back(more);
    }
    if (sections.count("Mask")) {
        BglSource mask;
        if (!readSource(sections["Mask"], mask, fault)) return fail("[Mask] " + fault);
        record.mask = mask;
        const auto channel = get("Channel_BlendMask");
        // The blend mask channel must parse as a number; the land/water channel below is kept as
        // written text.
        const auto value = channel ? number(*channel) : std::nullopt;
        if (!value) return fail("[Record] Channel_BlendMask missing");
        record.blendMaskChannel = *value;
    }
    if (sections.count("Water")) {
        BglSource water;
        if (!readSource(sections["Water"], water, fault)) return fail("[Water] " + fault);
        const auto channel = get("Channel_LandWaterMask");
        if (!channel) return fail("[Record] Channel_LandWaterMask missing");
        record.water = water;
        record.landWaterMaskChannel = *channel;
    }
    return record;
}

std::optional<BglRecord> readBglRecord(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    return parseBglRecord(file.readAll(), error);
}

// Hashes width × 3 bytes per row, top row first, whatever the QImage's format. The four-byte row
// padding of the converted image is left out.
QString bitmapChecksum(const QImage& picture) {
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    PixelChecksum checksum;
    for (int y = 0; y < bgr.height(); ++y) checksum.addRow(bgr.constScanLine(y), std::size_t(bgr.width()) * 3);
    return QString::fromStdString(checksum.text());
}

// One grey byte per pixel; Qt's conversion reduces colour pictures to grey first.
QString maskChecksum(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    PixelChecksum checksum;
    for (int y = 0; y < grey.height(); ++y) checksum.addRow(grey.constScanLine(y), std::size_t(grey.width()));
    return QString::fromStdString(checksum.text());
}

}  // namespace resample
