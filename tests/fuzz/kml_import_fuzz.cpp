// The KML import's readers: the first coordinates element, its character data, the box of its
// points, and the scenery name taken from a file's path.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/import/kml_coordinates.h"
#include "core/import/scenery_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView kml(data, static_cast<qsizetype>(size));
    if (const auto content = ts::firstCoordinatesText(kml)) {
        // The element lies inside the file (an empty one may be a view of nothing).
        if (!content->isEmpty() &&
            (content->data() < kml.data() || content->data() + content->size() > kml.data() + kml.size())) {
            std::abort();
        }
        if (const auto text = ts::characterData(*content)) {
            if (const auto box = ts::coordinatesBox(*text)) {
                if (!(box->west <= box->east && box->south <= box->north)) std::abort();
                if (box->west < -180 || box->east > 180 || box->south < -90 || box->north > 90) std::abort();
            }
        }
    }

    const QString path = QString::fromUtf8(kml);
    const QString name = ts::scenenameOf(path);
    if (name.contains(u'/') || name.contains(u'\\')) std::abort();
    if (ts::validScenename(name) && (name == u"." || name == u".." || name.contains(u'"'))) std::abort();
    return 0;
}
