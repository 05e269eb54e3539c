/*
 * Builds each path below the program directory by joining parts onto it with the chosen separator,
 * and decides whether a scenery name may become part of those paths. The directory getters that
 * callers expect closed append the separator themselves; tileName only names a file and needs no
 * directory. safeScenename refuses names of dots only, names ending in a dot or blank, Windows
 * device names and names with refused or control characters.
 */
#include "core/app/paths.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace ts {

QChar nativeSeparator() { return QDir::separator(); }

QString Paths::join(std::initializer_list<QString> parts) const {
    QString path = basedir_;
    for (const QString& part : parts) {
        // A separator is added only where the path does not already end with one, so a program
        // directory "C:\" with "maps.ini" gives "C:\maps.ini", not a doubled separator.
        if (!path.endsWith(separator_)) path += separator_;
        path += part;
    }
    return path;
}

QString Paths::mapsIni() const { return join({"maps.ini"}); }
QString Paths::tilesDir() const { return join({"TilesCache"}) + separator_; }
QString Paths::tilesDir(const QString& provider) const {
    // An empty provider id falls back to the shared TilesCache/ of the SERVICE line's service.
    return provider.isEmpty() ? tilesDir() : join({"TilesCache", provider}) + separator_;
}
QString Paths::providersDir() const { return join({"providers"}); }
QString Paths::providerKeysFile() const { return join({"providers", "keys.txt"}); }
QString Paths::bglCacheDir() const { return join({"BGLCache"}) + separator_; }
QString Paths::blockRecord() const { return join({"BGLCache.txt"}); }
QString Paths::tempDir() const { return join({"temp"}) + separator_; }
QString Paths::sourceDir() const { return join({"source"}); }
QString Paths::sourceFile(const QString& name) const { return join({"source", name}); }
QString Paths::tempFile(const QString& name) const { return join({"temp", name}); }
QString Paths::converterDir() const { return join({"Iview"}); }
QString Paths::converter() const { return join({"Iview", "i_view32.exe"}); }
QString Paths::sceneryBase(const QString& scenename) const { return join({scenename}); }
QString Paths::sceneryDir(const QString& scenename) const { return join({scenename, "Scenery"}) + separator_; }
QString Paths::batchFile(const QString& scenename) const { return join({scenename + ".bat"}); }
QString Paths::exclusionFile(const QString& scenename) const { return join({scenename + "_Exc.kml"}); }
QString Paths::cookieFile() const { return join({"cookies.txt"}); }
QString Paths::overviewFile(const QString& scenename) const {
    // A scenery name "Demo" gives "Demo_overview.png".
    return join({scenename.isEmpty() ? QStringLiteral("overview.png") : scenename + "_overview.png"});
}

QString Paths::tileName(int zoom, int x, int y) { return QStringLiteral("%1_%2_%3.jpg").arg(zoom).arg(x).arg(y); }

namespace {

// A name Windows takes for a device, whatever follows its first dot and in any letter case:
// "NUL.bat" and "nul" name the device, not a file. Blanks before the dot are not part of the name.
bool deviceName(const QString& scenename) {
    // Only the text before the first dot counts, upper-cased and without trailing blanks: "nul
    // .txt" becomes "NUL" and is a device.
    QString stem = scenename.section(u'.', 0, 0).toUpper();
    while (stem.endsWith(u' ')) stem.chop(1);
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                     QStringLiteral("NUL")};
    if (devices.contains(stem)) return true;
    // The digit must lie from 1 to 9, so "COM0" passes, and "COM10" has five characters and passes
    // too.
    return stem.size() == 4 && (stem.startsWith(QStringLiteral("COM")) || stem.startsWith(QStringLiteral("LPT"))) &&
           stem[3] >= u'1' && stem[3] <= u'9';
}

}  // namespace

bool safeScenename(const QString& scenename) {
    // all_of holds for an empty name, so an empty name is refused here as well.
    if (std::all_of(scenename.begin(), scenename.end(), [](QChar c) { return c == u'.'; })) return false;
    // Windows drops a last dot or blank from a file name: "Demo." would write into "Demo".
    if (scenename.endsWith(u'.') || scenename.endsWith(u' ')) return false;
    if (deviceName(scenename)) return false;
    // Besides the characters Windows refuses in file names, the double quote and the percent sign
    // are refused, since the name goes into batch-file lines.
    static const QString refused = QStringLiteral("\"%/\\:*?<>|");
    return std::none_of(scenename.begin(), scenename.end(),
                        [](QChar c) { return refused.contains(c) || c.category() == QChar::Other_Control; });
}

}  // namespace ts
