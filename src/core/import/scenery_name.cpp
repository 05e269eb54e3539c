/*
 * Derives a scenery name from a KML path, checks it against the import's name rule and builds the
 * text that says which character the rule refuses.
 */
#include "core/import/scenery_name.h"

namespace ts {

QString scenenameOf(const QString& path) {
    // Both separators are looked for; without either, cut is -1 and the whole path is kept, so
    // "C:\maps\Lake.KML" gives "Lake".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(cut + 1);
    if (name.endsWith(QStringLiteral(".kml"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

bool validScenename(const QString& scenename) {
    if (!safeScenename(scenename)) return false;
    // Composed form, so that a "u" followed by a combining diaeresis counts as "ü".
    const QString name = scenename.normalized(QString::NormalizationForm_C);
    const QString upper = name.toUpper();
    // Upper-casing catches ä, ö and ü as well; ß is looked for in the name as it stands.
    return !(upper.contains(u'Ä') || upper.contains(u'Ö') || upper.contains(u'Ü') || name.contains(u'ß'));
}

QString refusedLetterText(const QString& scenename) {
    if (scenename.isEmpty()) return QStringLiteral("The name is empty");
    const QString name = scenename.normalized(QString::NormalizationForm_C);
    for (QChar c : name) {
        // The "a" in front makes a single character a name of its own, so each character is judged
        // apart from its neighbours.
        if (!validScenename(QStringLiteral("a") + c)) {
            return QStringLiteral(
                       "\"%1\" in \"%2\" cannot be used (refused are \u00c4, \u00d6, \u00dc, \u00df, %3 and "
                       "control characters)")
                .arg(c)
                .arg(scenename, QStringLiteral("\\ / : * ? \" < > | %"));
        }
    }
    // Reached when every character passes on its own but the whole name fails, as a name of only
    // dots does.
    return QStringLiteral("\"%1\" cannot be used as a name").arg(scenename);
}

}  // namespace ts
