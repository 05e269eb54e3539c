/*
 * Builds and checks tile address templates: one brace-token pattern drives both the checks
 * (providerTokens, unknownToken, switchParts) and provideraddress. provideraddress copies the text
 * between tokens and puts the tile's zoom, column, row, quadkey or Web-Mercator box, or the
 * provider's values, in place of each token. maskedAddress hides the provider's key in any text
 * that is shown. A template checked with unknownToken before it is expanded has no tokens that
 * provideraddress would leave as written.
 */
#include "core/tiles/provider_address.h"

#include <QRegularExpression>
#include <cmath>

#include "core/geo/tile_math.h"
#include "core/platform/number_text.h"

namespace ts {

namespace {

const QRegularExpression& tokenPattern() {
    // Matches a pair of braces with no brace inside and captures the name between them; it is
    // static, so it is compiled once and shared by every caller.
    static const QRegularExpression token(QStringLiteral(R"(\{([^{}]*)\})"));
    return token;
}

// Half the width of the Web-Mercator square, in metres: pi times the sphere's radius.
constexpr double mercatorHalf = 20037508.342789244;

// Two decimals give centimetres; for example 1234.5 becomes "1234.50".
QString metres(double value) { return QString::number(value, 'f', 2); }

}  // namespace

QStringList providerTokens(Provider::Type type) {
    // Every type knows these tokens; only WMS templates add the projection, box and size tokens.
    QStringList tokens{"zoom", "z", "x", "y", "-y", "quadkey", "q", "u", "switch:", "apikey"};
    if (type == Provider::Type::wms)
        tokens << "proj"
               << "wkid"
               << "bbox"
               << "width"
               << "height";
    return tokens;
}

QString unknownToken(const QString& url, Provider::Type type) {
    const QStringList known = providerTokens(type);
    auto it = tokenPattern().globalMatch(url);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // "switch:" is 7 characters, so "{switch:a,b}" carries a host list and passes, while a
        // bare "{switch:}" with no parts is reported even though "switch:" is in the known list.
        const bool hostList = name.startsWith(QStringLiteral("switch:")) && name.size() > 7;
        if (!hostList && (name == QStringLiteral("switch:") || !known.contains(name))) return "{" + name + "}";
    }
    return QString();
}

QStringList switchParts(const QString& url) {
    auto it = tokenPattern().globalMatch(url);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // Only the first switch token counts; mid(7) drops "switch:", so "{switch:a,b,c}" gives a,
        // b and c.
        if (name.startsWith(QStringLiteral("switch:"))) return name.mid(7).split(',');
    }
    return {};
}

QString mercatorBox(const Tile& tile) {
    // The tile's side is the square's full width over 2^zoom. At zoom 1 tile (0,0) has size
    // 20037508.34, minx -20037508.34 and maxy 20037508.34, which gives the box
    // -20037508.34,0.00,0.00,20037508.34.
    const double size = 2 * mercatorHalf / std::ldexp(1.0, tile.zoom);
    const double minx = -mercatorHalf + tile.x * size;
    const double maxy = mercatorHalf - tile.y * size;
    return metres(minx) + "," + metres(maxy - size) + "," + metres(minx + size) + "," + metres(maxy);
}

QString provideraddress(const Provider& provider, const Tile& tile, int server, const QString& version) {
    QString address;
    qsizetype from = 0;
    auto it = tokenPattern().globalMatch(provider.url);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Appends the literal text between the previous token and this one; from then moves past
        // the token, so the tail is added after the loop.
        address += provider.url.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const QString name = match.captured(1);
        if (name == QStringLiteral("zoom") || name == QStringLiteral("z")) {
            address += integerText(tile.zoom);
        } else if (name == QStringLiteral("x")) {
            address += integerText(tile.x);
        } else if (name == QStringLiteral("y")) {
            address += integerText(tile.y);
        } else if (name == QStringLiteral("-y")) {
            // The row counted from the south, as TMS services number them.
            address += integerText((std::int64_t{1} << tile.zoom) - 1 - tile.y);
        } else if (name == QStringLiteral("quadkey") || name == QStringLiteral("q") || name == QStringLiteral("u")) {
            address += quadkey(tile);
        } else if (name.startsWith(QStringLiteral("switch:"))) {
            const QStringList parts = name.mid(7).split(',');
            // The double modulo keeps the index in range for negative server numbers as well: with
            // three parts, server -1 gives ((-1 % 3) + 3) % 3 = 2, the last part.
            address += parts[((server % parts.size()) + parts.size()) % parts.size()];
        } else if (name == QStringLiteral("apikey")) {
            address += provider.apikey;
        } else if (name == QStringLiteral("proj")) {
            address += QStringLiteral("EPSG:3857");
        } else if (name == QStringLiteral("wkid")) {
            address += QStringLiteral("3857");
        } else if (name == QStringLiteral("bbox")) {
            address += mercatorBox(tile);
        } else if (name == QStringLiteral("width") || name == QStringLiteral("height")) {
            // Both are always the 256-pixel tile size.
            address += QStringLiteral("256");
        } else if (name == QStringLiteral("server")) {
            address += integerText(server);
        } else if (name == QStringLiteral("version")) {
            address += version;
        } else if (name == QStringLiteral("lat")) {
            address += trimmedNumberText(latlonfromtile(tile).lat);
        } else if (name == QStringLiteral("lon")) {
            address += trimmedNumberText(latlonfromtile(tile).lon);
        } else {
            address += match.captured(0);  // the reader refuses such a template; kept as written
        }
    }
    // Appends the text after the last token; a template with no tokens comes back unchanged.
    return address + provider.url.mid(from);
}

QString maskedAddress(const Provider& provider, const QString& text) {
    // Without a key, the text is returned as it is.
    if (provider.apikey.isEmpty()) return text;
    QString shown = text;
    // A key in the host comes back in lower case from whatever parsed the address.
    return shown.replace(provider.apikey, QStringLiteral("***"), Qt::CaseInsensitive);
}

}  // namespace ts
