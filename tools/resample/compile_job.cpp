#include "compile_job.h"

#include <QStringList>
#include <cctype>
#include <charconv>
#include <cmath>

#include "compile_error.h"

namespace resample {

namespace {

// A number as the build writes it: "-" or nothing, digits with "." as the decimal point (a leading
// "0" before it optional), and perhaps an exponent ("2.14576721191406E-05").
std::optional<double> number(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty()) return std::nullopt;
    for (const char c : bytes)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e'))
            return std::nullopt;
    double value = 0;
    // from_chars takes no leading "+", as the build writes none.
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec != std::errc() || result.ptr != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

class SectionReader {
public:
    SectionReader(const ControlFile& file, const QString& name) : name_(name), section_(file.section(name)) {
        if (!section_) throw CompileError(QStringLiteral("[%1] missing").arg(name));
    }

    QString text(const char* key) const {
        const ControlFile::Entry* entry = section_->find(QLatin1String(key));
        if (!entry) throw CompileError(QStringLiteral("[%1] %2 missing").arg(name_, QLatin1String(key)));
        if (entry->value.isEmpty())
            throw CompileError(QStringLiteral("[%1] %2 has no value").arg(name_, QLatin1String(key)));
        return entry->value;
    }

    // A file or directory name, in double quotes or bare.
    QString name(const char* key) const {
        QString value = text(key);
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (value.isEmpty() || value.contains(QLatin1Char('"')))
            throw CompileError(bad(key, QStringLiteral("not a file name")));
        return value;
    }

    double real(const char* key, double low, double high, const char* expected) const {
        const auto value = number(text(key));
        if (!value || *value < low || *value > high) throw CompileError(bad(key, QLatin1String(expected)));
        return *value;
    }

    int whole(const char* key, int low, int high) const {
        const auto value = number(text(key));
        if (!value || *value != std::floor(*value) || *value < low || *value > high)
            throw CompileError(bad(key, QStringLiteral("expected a whole number from %1 to %2").arg(low).arg(high)));
        return static_cast<int>(*value);
    }

    // One of the given words, in any letter case; returned as the first spelling given.
    QString word(const char* key, const QStringList& allowed) const {
        const QString value = text(key);
        for (const QString& word : allowed)
            if (value.compare(word, Qt::CaseInsensitive) == 0) return word;
        throw CompileError(bad(key, "expected " + allowed.join(QStringLiteral(" or "))));
    }

    QString bad(const char* key, const QString& expected) const {
        return QStringLiteral("[%1] %2 = %3: %4").arg(name_, QLatin1String(key), text(key), expected);
    }

    bool has(const char* key) const { return section_->find(QLatin1String(key)) != nullptr; }

private:
    QString name_;
    const ControlFile::Section* section_;
};

constexpr int largestEdge = 1 << 20;

// The georeference keys in the letter case the build writes them: the bitmap source and the mask
// source spell them differently.
struct GeoKeys {
    const char* ulx;
    const char* uly;
    const char* xdim;
    const char* ydim;
};
constexpr GeoKeys bitmapKeys{"ulxMap", "ulyMap", "Xdim", "Ydim"};
constexpr GeoKeys maskKeys{"ULXMAP", "ULYMap", "xdim", "ydim"};

ControlSource readSource(const SectionReader& reader, const QString& section, const QString& type,
                         const GeoKeys& keys) {
    ControlSource source;
    source.section = section;
    source.type = reader.word("Type", {type});
    source.sourceDir = reader.name("SourceDir");
    source.sourceFile = reader.name("SourceFile");
    source.ulxMap = reader.real(keys.ulx, -180, 180, "expected a longitude from -180 to 180");
    source.ulyMap = reader.real(keys.uly, -90, 90, "expected a latitude from -90 to 90");
    source.xdim = reader.real(keys.xdim, 1e-300, 360, "expected a pixel width above 0 degrees");
    source.ydim = reader.real(keys.ydim, 1e-300, 180, "expected a pixel height above 0 degrees");
    source.nrows = reader.whole("Nrows", 1, largestEdge);
    source.ncols = reader.whole("Ncols", 1, largestEdge);
    reader.text("SamplingMethod");
    return source;
}

ControlSource readImagery(const SectionReader& reader, const QString& section, CompileJob& job) {
    ControlSource source = readSource(reader, section, QStringLiteral("BMP"), bitmapKeys);
    reader.word("Layer", {QStringLiteral("Imagery")});
    reader.text("Variation");
    const QString nullValue = reader.text("NullValue");
    const QStringList parts = nullValue.split(QLatin1Char(','));
    bool good = parts.size() == 3;
    for (const QString& part : parts) {
        const auto value = number(part.trimmed());
        good = good && value && *value == std::floor(*value) && *value >= 0 && *value <= 255;
    }
    if (!good) throw CompileError(reader.bad("NullValue", QStringLiteral("expected red,green,blue from 0 to 255")));
    job.nullValue = nullValue;
    reader.whole("PixelIsPoint", 0, 1);
    return source;
}

}  // namespace

CompileJob readCompileJob(const ControlFile& file) {
    CompileJob job;
    const SectionReader head(file, QStringLiteral("Source"));
    job.type = head.word("Type", {QStringLiteral("BMP"), QStringLiteral("MultiSource")});
    if (job.type == QLatin1String("BMP")) {
        job.imagery = readImagery(head, QStringLiteral("Source"), job);
    } else {
        head.whole("NumberOfSources", 2, 2);
        const SectionReader first(file, QStringLiteral("Source1"));
        job.imagery = readImagery(first, QStringLiteral("Source1"), job);
        job.blendMaskChannel = first.real("Channel_BlendMask", 0, 1000, "expected a channel number");
        const SectionReader second(file, QStringLiteral("Source2"));
        job.mask = readSource(second, QStringLiteral("Source2"), QStringLiteral("TIFF"), maskKeys);
        second.word("Layer", {QStringLiteral("None")});
    }

    const SectionReader destination(file, QStringLiteral("Destination"));
    job.destDir = destination.name("DestDir");
    job.destBaseFileName = destination.name("DestBaseFileName");
    if (job.destBaseFileName.contains(QLatin1Char('/')) || job.destBaseFileName.contains(QLatin1Char('\\')) ||
        job.destBaseFileName == QLatin1String(".") || job.destBaseFileName == QLatin1String(".."))
        throw CompileError(destination.bad("DestBaseFileName", QStringLiteral("expected a file name without a path")));
    destination.word("DestFileType", {QStringLiteral("BGL")});
    job.compressionQuality = destination.whole("CompressionQuality", 1, 100);
    if (destination.has("LOD")) {
        const QStringList levels = destination.text("LOD").split(QLatin1Char(','));
        bool good = levels.size() == 2;
        int previous = -1;
        for (const QString& level : levels) {
            const auto value = number(level.trimmed());
            good = good && value && *value == std::floor(*value) && *value >= std::max(previous, 0) && *value <= 23;
            if (value) previous = static_cast<int>(*value);
        }
        if (!good)
            throw CompileError(
                destination.bad("LOD", QStringLiteral("expected two levels from 0 to 23, coarse first")));
        job.lod = destination.text("LOD");
    }
    return job;
}

}  // namespace resample
