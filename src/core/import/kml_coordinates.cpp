/*
 * Reads the coordinates of a KML file with a plain byte scan rather than an XML parser.
 * firstCoordinatesText returns the raw content of the first coordinates element as a view into the
 * file. characterData unwraps sections and drops comments, and coordinatesPoints reads the tuples
 * that coordinatesBox spans. Each step gives nothing when its input cannot be read that way.
 */
#include "core/import/kml_coordinates.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

namespace ts {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One tag of the file, from its "<" to its ">".
struct Tag {
    bool closing = false;
    bool selfClosing = false;
    QByteArrayView localName;  // the name without a namespace prefix
    qsizetype end = 0;         // the position after ">"
};

// Reads the tag that starts at `pos` (a "<"); nothing when the file ends inside it.
std::optional<Tag> readTag(QByteArrayView kml, qsizetype pos) {
    Tag tag;
    qsizetype i = pos + 1;
    if (i < kml.size() && kml[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < kml.size() && !isSpace(kml[i]) && kml[i] != '>' && kml[i] != '/') ++i;
    QByteArrayView name = kml.sliced(nameStart, i - nameStart);
    // Only the part after the last colon is compared, so kml:coordinates and coordinates match
    // alike.
    const qsizetype colon = name.lastIndexOf(':');
    tag.localName = colon < 0 ? name : name.sliced(colon + 1);
    const qsizetype close = kml.indexOf('>', i);
    if (close < 0) return std::nullopt;
    // A closing tag is never self-closing. For <coordinates/>, the name scan stops at the /, and
    // the byte before > is that /.
    tag.selfClosing = !tag.closing && kml[close - 1] == '/';
    tag.end = close + 1;
    return tag;
}

bool isCoordinates(const Tag& tag) { return tag.localName.compare("coordinates", Qt::CaseInsensitive) == 0; }

// The position after a comment or a character-data section that starts at `pos`, `pos` itself
// when none starts there, or -1 when it is never closed.
qsizetype skipUnparsed(QByteArrayView kml, qsizetype pos) {
    const QByteArrayView rest = kml.sliced(pos);
    for (const auto& [open, close] : {std::pair{"<!--", "-->"}, std::pair{"<![CDATA[", "]]>"}}) {
        if (rest.startsWith(open)) {
            const qsizetype end = kml.indexOf(close, pos + qstrlen(open));
            return end < 0 ? -1 : end + qstrlen(close);
        }
    }
    return pos;
}

// A decimal number as KML writes it: sign, digits with at most one ".", an optional exponent.
std::optional<double> readNumber(QByteArrayView field) {
    qsizetype i = 0;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
    qsizetype digits = 0;
    while (i < field.size() && isDigit(field[i])) ++i, ++digits;
    if (i < field.size() && field[i] == '.') {
        ++i;
        while (i < field.size() && isDigit(field[i])) ++i, ++digits;
    }
    // digits counts the digits on both sides of the point, so a lone sign or a lone point gives
    // nothing.
    if (digits == 0) return std::nullopt;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
        const qsizetype start = i;
        while (i < field.size() && isDigit(field[i])) ++i;
        if (i == start) return std::nullopt;
    }
    // Anything left over, such as a second point or a letter, makes the whole field unreadable:
    // 1.2.3 gives nothing.
    if (i != field.size()) return std::nullopt;
    bool ok = false;
    const double value = field.toByteArray().toDouble(&ok);
    // A value too large for a double, such as 1e999, is refused by the ok flag or by the
    // finiteness check.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<QByteArrayView> firstCoordinatesText(QByteArrayView kml) {
    qsizetype pos = 0;
    while ((pos = kml.indexOf('<', pos)) >= 0) {
        const qsizetype after = skipUnparsed(kml, pos);
        if (after < 0) return std::nullopt;
        if (after != pos) {
            pos = after;
            continue;
        }
        const auto tag = readTag(kml, pos);
        if (!tag) return std::nullopt;
        if (!tag->closing && isCoordinates(*tag)) {
            // A self-closing element gives an empty text, not nothing; coordinatesBox later
            // refuses it for holding no tuple.
            if (tag->selfClosing) return QByteArrayView();
            // The element holds text only, so its end is the next closing coordinates tag outside
            // a comment or a character-data section.
            for (qsizetype end = tag->end; (end = kml.indexOf('<', end)) >= 0;) {
                const qsizetype skipped = skipUnparsed(kml, end);
                if (skipped < 0) return std::nullopt;
                if (skipped != end) {
                    end = skipped;
                    continue;
                }
                // Only closing tags are read here. Any other < is stepped over one byte at a time,
                // and characterData later refuses any element it starts.
                if (end + 1 < kml.size() && kml[end + 1] == '/') {
                    const auto closing = readTag(kml, end);
                    if (!closing) return std::nullopt;
                    // The result views the caller's bytes, so those bytes must outlive it. It
                    // still holds any comments and sections, for characterData to handle.
                    if (isCoordinates(*closing)) return kml.sliced(tag->end, end - tag->end);
                }
                ++end;
            }
            return std::nullopt;
        }
        pos = tag->end;
    }
    return std::nullopt;
}

std::optional<QByteArray> characterData(QByteArrayView content) {
    QByteArray text;
    text.reserve(content.size());
    qsizetype pos = 0;
    for (qsizetype open; (open = content.indexOf('<', pos)) >= 0;) {
        text += content.sliced(pos, open - pos);
        if (content.sliced(open).startsWith("<![CDATA[")) {
            // 9 and 3 are the lengths of the section's opener and closer. The section's text is
            // copied as it stands, < included.
            const qsizetype start = open + 9;
            const qsizetype close = content.indexOf("]]>", start);
            if (close < 0) return std::nullopt;
            text += content.sliced(start, close - start);
            pos = close + 3;
        } else if (content.sliced(open).startsWith("<!--")) {
            const qsizetype close = content.indexOf("-->", open + 4);
            if (close < 0) return std::nullopt;
            pos = close + 3;
        } else {
            return std::nullopt;  // an element inside the coordinates
        }
    }
    // Entity references such as &amp; are kept as written, so readNumber refuses a field that
    // holds one.
    text += content.sliced(pos);
    return text;
}

std::optional<std::vector<GeoPoint>> coordinatesPoints(QByteArrayView text) {
    std::vector<GeoPoint> points;
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && isSpace(text[i])) ++i;
    };
    for (skipSpace(); i < text.size(); skipSpace()) {
        // One tuple: fields joined by commas; blanks around a comma are tolerated.
        double values[3] = {};
        int fields = 0;
        while (true) {
            const qsizetype start = i;
            while (i < text.size() && !isSpace(text[i]) && text[i] != ',') ++i;
            const auto value = readNumber(text.sliced(start, i - start));
            // The count is checked before the store, so a fourth field is refused rather than
            // written past values.
            if (!value || fields == 3) return std::nullopt;
            values[fields++] = *value;
            skipSpace();
            // White space ends a tuple unless a comma follows it. 11.5,48.2 12,49 is two tuples,
            // while 11.5 48.2 starts a one-field tuple that is refused below.
            if (i == text.size() || text[i] != ',') break;
            ++i;
            skipSpace();
        }
        const double lon = values[0], lat = values[1];
        if (fields < 2 || lon < -180 || lon > 180 || lat < -90 || lat > 90) return std::nullopt;
        points.push_back({lon, lat});
    }
    return points;
}

std::optional<Corners> coordinatesBox(QByteArrayView text) {
    const auto points = coordinatesPoints(text);
    // Unlike the points, an empty list gives nothing here. The box takes plain minima and maxima
    // with no wrap at longitude 180; kmlimport checks for such a crossing separately.
    if (!points || points->empty()) return std::nullopt;
    Corners box{points->front().lon, points->front().lat, points->front().lon, points->front().lat};
    for (const GeoPoint& p : *points) {
        box.west = std::min(box.west, p.lon);
        box.east = std::max(box.east, p.lon);
        box.south = std::min(box.south, p.lat);
        box.north = std::max(box.north, p.lat);
    }
    return box;
}

}  // namespace ts
