#include "core/import/scenery_name.h"

#include <algorithm>

namespace ts {

QString scenenameOf(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(cut + 1);
    if (name.endsWith(QStringLiteral(".kml"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

bool validScenename(const QString& scenename) {
    if (scenename.isEmpty() || scenename == u"." || scenename == u"..") return false;
    // Composed form, so that a "u" followed by a combining diaeresis counts as "ü".
    const QString name = scenename.normalized(QString::NormalizationForm_C);
    const QString upper = name.toUpper();
    if (upper.contains(u'Ä') || upper.contains(u'Ö') || upper.contains(u'Ü') || name.contains(u'ß')) return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == u'"' || c == u'%' || c.category() == QChar::Other_Control; });
}

}  // namespace ts
