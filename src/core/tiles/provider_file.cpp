/*
 * Turns one provider file, either an imagery-index entry or a GeoJSON Feature wrapping one, into a
 * Provider or into a refusal that names the file and the cause. readProviderDir passes each *.json
 * to readProviderFile, which checks that the path is a regular file of bounded length before
 * handing its bytes to parseProvider. parseProvider checks in a fixed order: the JSON, the id, the
 * address and type, the tile form, the number fields, the zoom range and the headers. It returns
 * at the first problem, so a refusal gives one reason. Each helper returns an optional problem
 * text that is empty when all is well, and providerListLine turns any read into one listing line.
 */
#include "core/tiles/provider_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "core/app/net_limits.h"

#include "core/tiles/provider_address.h"

namespace ts {

namespace {

// A refusal has no provider, and its text starts with the file name, e.g. "a.json: has no
// \"url\"", so a listing can show it as it is.
ProviderRead refused(const QString& fileName, const QString& why) {
    ProviderRead read;
    read.file = fileName;
    read.refusal = QStringLiteral("%1: %2").arg(fileName, why);
    return read;
}

int lineAt(const QByteArray& json, int offset) { return 1 + static_cast<int>(json.left(offset).count('\n')); }

// An id names the provider's folder below TilesCache, so it must be a plain folder name.
bool plainId(const QString& id) {
    // The first character may not be "." or "-", so ".hidden" and "-x" fail, and "/" or "\\" never
    // pass. An empty id fails because at least one character is required; an id of 101 characters
    // fails on length alone.
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_][A-Za-z0-9._-]*$)"));
    return plain.match(id).hasMatch() && id.size() <= 100;
}

// Why a plain id cannot name the provider's folder: the four services keep their tiles and their
// record in TilesCache/ itself, and Windows keeps some names for devices and drops a final dot.
std::optional<QString> reservedId(const QString& id) {
    // This matches a tile's own file name, with or without an extension: "12_345_678" and
    // "12_345_678.png" match, but "12_345_678x" does not.
    static const QRegularExpression tileName(QStringLiteral(R"(^[0-9]+_[0-9]+_[0-9]+(\.|$))"));
    // The check ignores case and allows an extension, so "con", "COM1" and "nul.txt" are refused,
    // while "CONSOLE" passes.
    static const QRegularExpression device(QStringLiteral(R"(^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\..*)?$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (id.compare(QStringLiteral("filled_tiles.txt"), Qt::CaseInsensitive) == 0 || tileName.match(id).hasMatch()) {
        return QStringLiteral("the id \"%1\" names a file of the tile cache").arg(id);
    }
    if (device.match(id).hasMatch() || id.endsWith('.')) {
        return QStringLiteral("the id \"%1\" cannot be a folder name on Windows").arg(id);
    }
    return std::nullopt;
}

// A number field: absent (nothing), or a JSON number within min..max, whole where `whole` says
// so; anything else is refused, naming the field.
struct NumberField {
    std::optional<double> value;
    QString problem;
};
// An absent key returns neither a value nor a problem, so the caller uses its default. Any JSON
// number counts as a double here, but a numeric string such as "5" is refused. A null also fails
// and is shown as "not a number".
NumberField numberOf(const QJsonObject& entry, const char* key, double min, double max, bool whole) {
    const QJsonValue value = entry.value(QLatin1String(key));
    if (value.isUndefined()) return {};
    const double number = value.toDouble();
    if (value.isDouble() && number >= min && number <= max && (!whole || number == std::floor(number))) {
        return {number, {}};
    }
    const QString shown = value.isDouble()   ? QString::number(number, 'g', 12)
                          : value.isString() ? QStringLiteral("\"%1\"").arg(value.toString())
                                             : QStringLiteral("not a number");
    // For max_zoom 22.5 with `whole` set, the text reads "\"max_zoom\" takes a whole number 0..30,
    // not 22.5".
    return {std::nullopt,
            QStringLiteral("\"%1\" takes %2 %3..%4, not %5")
                .arg(QLatin1String(key), whole ? QStringLiteral("a whole number") : QStringLiteral("a number"))
                .arg(min)
                .arg(max)
                .arg(shown)};
}

}  // namespace

// Without a default case, tms breaks out of the switch and shares the final return with any value
// outside the enumerators.
QString providerTypeName(Provider::Type type) {
    switch (type) {
        case Provider::Type::wms:
            return QStringLiteral("wms");
        case Provider::Type::bing:
            return QStringLiteral("bing");
        case Provider::Type::tms:
            break;
    }
    return QStringLiteral("tms");
}

namespace {

// The address template and its type; what is wrong with them, if anything.
std::optional<QString> readAddress(const QJsonObject& entry, Provider& provider) {
    // The url is stored before it is checked; on a refusal the provider is thrown away.
    provider.url = entry.value("url").toString();
    if (provider.url.isEmpty()) return QStringLiteral("has no \"url\"");
    // An absent or non-string "type" counts as "tms".
    const QString type = entry.value("type").toString(QStringLiteral("tms"));
    if (type == QStringLiteral("tms")) {
        provider.type = Provider::Type::tms;
    } else if (type == QStringLiteral("wms")) {
        provider.type = Provider::Type::wms;
    } else if (type == QStringLiteral("bing")) {
        provider.type = Provider::Type::bing;
    } else {
        return QStringLiteral("the type \"%1\" is not supported (tms, wms, bing)").arg(type);
    }
    // Tokens are checked against the type chosen just above, so a token accepted for one type can
    // be refused for another.
    const QString token = unknownToken(provider.url, provider.type);
    if (!token.isEmpty()) {
        return QStringLiteral("unknown token %1 in the url of a %2 provider")
            .arg(token, providerTypeName(provider.type));
    }
    // The scheme is checked after the tokens, so a url with both faults is refused for its token.
    if (!provider.url.startsWith(QStringLiteral("https://")) && !provider.url.startsWith(QStringLiteral("http://"))) {
        return QStringLiteral("the url must begin with https:// or http://");
    }
    return std::nullopt;
}

// Only Web-Mercator tiles of 256 pixels make blocks that the build can lay side by side.
std::optional<QString> tileFormProblem(const QJsonObject& entry) {
    // An absent or empty list sets no limit. Non-string entries show up as empty names in the list
    // of what the provider offers.
    const QJsonArray projections = entry.value("available_projections").toArray();
    if (!projections.isEmpty()) {
        QStringList offered;
        for (const QJsonValue& p : projections) offered << p.toString();
        if (!offered.contains(QStringLiteral("EPSG:3857"))) {
            return QStringLiteral("only EPSG:3857 is supported; the provider offers %1").arg(offered.join(", "));
        }
    }
    // Both spellings are checked, and either one can refuse. A size of 0 fails the range check
    // first; 512 passes the range but gets the 256-pixel message.
    for (const char* key : {"tile_size", "tileSize"}) {
        const NumberField size = numberOf(entry, key, 1, 65536, true);
        if (!size.problem.isEmpty()) return size.problem;
        if (size.value && *size.value != 256) {
            return QStringLiteral("only tiles of 256 pixels are supported; the provider has %1").arg(*size.value);
        }
    }
    return std::nullopt;
}

// The headers that mark a placeholder answer, and those sent with every request.
std::optional<QString> readHeaders(const QJsonObject& entry, Provider& provider) {
    // Each key maps to its list of values. A value that is not an array gives an empty list, and a
    // missing object adds nothing.
    const QJsonObject noTile = entry.value("no_tile_header").toObject();
    for (auto it = noTile.begin(); it != noTile.end(); ++it) {
        QStringList values;
        for (const QJsonValue& v : it.value().toArray()) values << v.toString();
        provider.noTileHeader.emplace_back(it.key(), values);
    }
    const QJsonObject headers = entry.value("custom-http-headers").toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        // A value that is not a string is sent as an empty string.
        const QString value = it.value().toString();
        // A header line may not be split by the file.
        if (it.key().contains(QRegularExpression(QStringLiteral("[\\r\\n:]"))) || value.contains('\r') ||
            value.contains('\n')) {
            // A colon in the name would end the name early, and a CR or LF in the name or the
            // value would start a new header line.
            return QStringLiteral("the header \"%1\" cannot be sent").arg(it.key());
        }
        provider.headers.emplace_back(it.key(), value);
    }
    return std::nullopt;
}

}  // namespace

ProviderRead parseProvider(const QByteArray& json, const QString& fileName) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        return refused(
            fileName,
            QStringLiteral("not valid JSON, line %1: %2").arg(lineAt(json, error.offset)).arg(error.errorString()));
    }
    if (!document.isObject()) return refused(fileName, QStringLiteral("not valid JSON, line 1: not an object"));
    QJsonObject entry = document.object();
    // A GeoJSON Feature of the imagery index carries the entry as its properties.
    if (entry.value("type").toString() == QStringLiteral("Feature") && entry.value("properties").isObject()) {
        entry = entry.value("properties").toObject();
    }

    Provider provider;
    provider.file = fileName;
    // An absent or non-string id falls back to the file name without its last extension:
    // "aerial.v2.json" gives "aerial.v2".
    provider.id = entry.value("id").toString(QFileInfo(fileName).completeBaseName());
    if (!plainId(provider.id)) {
        return refused(fileName,
                       QStringLiteral("the id \"%1\" is not a plain name (letters, digits, \".\", \"_\", \"-\")")
                           .arg(provider.id));
    }
    // The reserved names are checked only once the id is plain.
    if (const auto problem = reservedId(provider.id)) return refused(fileName, *problem);
    provider.name = entry.value("name").toString(provider.id);
    if (const auto problem = readAddress(entry, provider)) return refused(fileName, *problem);
    if (const auto problem = tileFormProblem(entry)) return refused(fileName, *problem);

    // All four fields are read before any refusal, and the first problem in this order is the one
    // reported.
    const NumberField minZoom = numberOf(entry, "min_zoom", 0, 30, true);
    const NumberField maxZoom = numberOf(entry, "max_zoom", 0, 30, true);
    const NumberField connections = numberOf(entry, "max_connections", 1, 16, true);
    const NumberField pace = numberOf(entry, "requests_per_second", minRate, maxRate, false);
    for (const NumberField* field : {&minZoom, &maxZoom, &connections, &pace}) {
        if (!field->problem.isEmpty()) return refused(fileName, field->problem);
    }
    // The defaults apply field by field. A min_zoom of 23 is out of range, while a min_zoom of 20
    // with no max_zoom gives 20..22.
    provider.minZoom = static_cast<int>(minZoom.value.value_or(0));
    provider.maxZoom = static_cast<int>(maxZoom.value.value_or(22));
    // With "min_zoom": 10 and "max_zoom": 5, the text reads "the zoom range 10..5 is not one".
    if (provider.minZoom > provider.maxZoom) {
        return refused(fileName,
                       QStringLiteral("the zoom range %1..%2 is not one").arg(provider.minZoom).arg(provider.maxZoom));
    }
    // A missing attribution object gives empty texts and a required flag of false.
    const QJsonObject attribution = entry.value("attribution").toObject();
    provider.attributionText = attribution.value("text").toString();
    provider.attributionUrl = attribution.value("url").toString();
    provider.attributionRequired = attribution.value("required").toBool();
    provider.licenseUrl = entry.value("license_url").toString();

    if (const auto problem = readHeaders(entry, provider)) return refused(fileName, *problem);
    // Either field is 0 when it is absent; the 1..16 range keeps 0 apart from any accepted
    // connection count.
    provider.maxConnections = static_cast<int>(connections.value.value_or(0));
    provider.requestsPerSecond = pace.value.value_or(0);

    ProviderRead read;
    read.file = fileName;
    read.provider = provider;
    return read;
}

ProviderRead readProviderFile(const QString& path) {
    // Messages and read.file use the bare name; only the provider's file gets the full path, set
    // after parsing.
    const QString fileName = QFileInfo(path).fileName();
    // A device or a pipe under the name (a link to /dev/zero, say) would be read without end.
    if (!QFileInfo(path).isFile()) return refused(fileName, QStringLiteral("is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(fileName, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    // An imagery-index file is small; a longer one is not such a file. At most one byte more is
    // read, whatever the file says its size is.
    constexpr qint64 longest = 4 * 1024 * 1024;
    const QByteArray json = file.read(longest + 1);
    // A file of exactly 4 MiB is still read; one byte more is refused without the rest being read.
    if (json.size() > longest) return refused(fileName, QStringLiteral("is too long for a provider file"));
    ProviderRead read = parseProvider(json, fileName);
    // parseProvider stored the bare name, which is replaced here by the path given.
    if (read.provider) read.provider->file = path;
    return read;
}

std::vector<ProviderRead> readProviderDir(const QString& dir) {
    std::vector<ProviderRead> reads;
    // Only files are listed, in name order; readProviderFile still checks that each one is
    // regular.
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Each file gives one read, refusals included, so a bad file does not stop the others.
    for (const QString& name : names) reads.push_back(readProviderFile(QDir(dir).filePath(name)));
    return reads;
}

QString providerListLine(const ProviderRead& read) {
    // The refusal already starts with the file name.
    if (!read.provider) return QStringLiteral("refused  %1").arg(read.refusal);
    const Provider& p = *read.provider;
    // For example: "demo  Demo map  tms  zoom 0..22  (no licence URL)".
    return QStringLiteral("%1  %2  %3  zoom %4..%5  %6")
        .arg(p.id, p.name, providerTypeName(p.type))
        .arg(p.minZoom)
        .arg(p.maxZoom)
        .arg(p.licenseUrl.isEmpty() ? QStringLiteral("(no licence URL)") : p.licenseUrl);
}

}  // namespace ts
