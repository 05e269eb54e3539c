/*
 * Reads every Polygon out of a KML text in one pass of QXmlStreamReader. PolygonReader counts
 * element depth to know which Placemark, Polygon and boundary it is inside, gathers a polygon's
 * outer and inner rings while inside it, and appends them to the result when the Polygon's element
 * closes. The first failure (unreadable coordinates, a polygon without exactly one outer ring, XML
 * that is not well-formed) ends the loop, and the result then holds only the problem.
 */
#include "core/import/kml_polygons.h"

#include <QXmlStreamReader>

#include "core/import/kml_coordinates.h"

namespace ts {

namespace {

// The element's name without a namespace prefix, compared as the box reader does: in any case.
bool is(const QXmlStreamReader& xml, QLatin1StringView name) {
    QStringView qualified = xml.qualifiedName();
    // For "kml:Polygon" the colon is at 3, leaving "Polygon"; a name without a colon is compared
    // whole.
    const qsizetype colon = qualified.lastIndexOf(u':');
    if (colon >= 0) qualified = qualified.sliced(colon + 1);
    return qualified.compare(name, Qt::CaseInsensitive) == 0;
}

class PolygonReader {
public:
    explicit PolygonReader(const QString& kml) : xml_(kml) {
        // Files with prefixes they never declare are read all the same.
        xml_.setNamespaceProcessing(false);
    }

    KmlPolygons read() {
        // The loop stops at the first problem, so later elements are never looked at.
        while (!xml_.atEnd() && !problem_) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                start();
            } else if (token == QXmlStreamReader::EndElement) {
                end();
            }
        }
        // An XML error is only reported when no ring problem came first, with the line where the
        // reader stopped.
        if (!problem_ && xml_.hasError()) {
            problem_ = QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(xml_.errorString());
        }
        // Polygons already gathered are dropped when there is a problem.
        if (problem_) return {{}, problem_};
        return {rings_, std::nullopt};
    }

private:
    void start() {
        // depth_ is the depth of the element just opened; end() lowers it again after its
        // comparisons.
        ++depth_;
        if (is(xml_, QLatin1StringView("Placemark"))) {
            placemarkDepth_ = depth_;
            placemark_ = QStringLiteral("placemark %1").arg(++placemarks_);
        } else if (is(xml_, QLatin1StringView("name")) && placemarkDepth_ > 0 && depth_ == placemarkDepth_ + 1) {
            const QString name = xml_.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            // readElementText consumes the end element, so end() never sees it; the depth is
            // lowered here instead.
            --depth_;
            // An empty name keeps the numbered label.
            if (!name.isEmpty()) placemark_ = name;
        } else if (is(xml_, QLatin1StringView("Polygon"))) {
            polygonDepth_ = depth_;
            outer_.clear();
            holes_.clear();
        } else if (polygonDepth_ > 0 && is(xml_, QLatin1StringView("outerBoundaryIs"))) {
            boundary_ = Boundary::outer;
        } else if (polygonDepth_ > 0 && is(xml_, QLatin1StringView("innerBoundaryIs"))) {
            boundary_ = Boundary::inner;
        } else if (boundary_ != Boundary::none && is(xml_, QLatin1StringView("coordinates"))) {
            const QString text = xml_.readElementText();
            // Same balance as for name: the end element was consumed by readElementText.
            --depth_;
            const auto points = coordinatesPoints(text.toUtf8());
            if (!points) {
                problem_ =
                    QStringLiteral("Placemark \"%1\": the coordinates of a boundary cannot be read").arg(placemark_);
                return;
            }
            if (boundary_ == Boundary::outer) {
                outer_.push_back({placemark_, false, *points});
            } else {
                holes_.push_back({placemark_, true, *points});
            }
        }
    }

    void end() {
        // Zero or two outer boundaries both refuse the file; otherwise the outer ring goes first
        // and its holes after it.
        if (depth_ == polygonDepth_) {
            if (outer_.size() != 1) {
                problem_ = QStringLiteral("Placemark \"%1\": a polygon needs one outer boundary").arg(placemark_);
            } else {
                rings_.push_back(outer_.front());
                rings_.insert(rings_.end(), holes_.begin(), holes_.end());
            }
            polygonDepth_ = 0;
        } else if (is(xml_, QLatin1StringView("outerBoundaryIs")) || is(xml_, QLatin1StringView("innerBoundaryIs"))) {
            boundary_ = Boundary::none;
        }
        // placemark_ keeps its label after the Placemark closes until the next one starts.
        if (depth_ == placemarkDepth_) placemarkDepth_ = 0;
        --depth_;
    }

    enum class Boundary { none, outer, inner };

    QXmlStreamReader xml_;
    std::optional<QString> problem_;
    AreaRings rings_;
    AreaRings outer_, holes_;
    QString placemark_ = QStringLiteral("placemark 0");
    int placemarks_ = 0;
    int depth_ = 0;
    int placemarkDepth_ = 0;
    int polygonDepth_ = 0;
    Boundary boundary_ = Boundary::none;
};

}  // namespace

KmlPolygons kmlPolygons(const QString& kml) { return PolygonReader(kml).read(); }

}  // namespace ts
