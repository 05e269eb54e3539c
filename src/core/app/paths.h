#pragma once

#include <QChar>
#include <QString>
#include <initializer_list>

namespace ts {

// The platform's directory separator: "\" on Windows, "/" elsewhere.
QChar nativeSeparator();

// The fixed places below the program directory. Every path the tool uses is built here, with
// one spelling per directory so that case-sensitive file systems see one directory each. The
// separator is a parameter so that the lines a Windows build writes can be checked anywhere; the
// program directory is expected in the same form (the front ends convert it once at start-up).
class Paths {
public:
    explicit Paths(QString basedir, QChar separator = nativeSeparator())
        : basedir_(std::move(basedir)), separator_(separator) {}

    const QString& basedir() const { return basedir_; }
    QChar separator() const { return separator_; }

    QString mapsIni() const;
    QString tilesDir() const;  // with the closing separator
    // The tile cache of a run: TilesCache/ID/ for an imagery provider, TilesCache/ without one.
    QString tilesDir(const QString& provider) const;
    QString providersDir() const;      // the provider files, without the closing separator
    QString providerKeysFile() const;  // providers/keys.txt
    QString bglCacheDir() const;       // with the closing separator
    QString blockRecord() const;       // beside BGLCache/: what each compiled block was built from
    QString tempDir() const;           // with the closing separator
    QString sourceDir() const;         // without the closing separator
    QString sourceFile(const QString& name) const;
    QString tempFile(const QString& name) const;
    QString converterDir() const;  // the image converter's directory, also its settings folder
    QString converter() const;
    QString sceneryBase(const QString& scenename) const;
    QString sceneryDir(const QString& scenename) const;  // with the closing separator
    QString batchFile(const QString& scenename) const;
    QString exclusionFile(const QString& scenename) const;
    QString cookieFile() const;                            // the cookies of the session with the tile services
    QString overviewFile(const QString& scenename) const;  // "overview.png" without a scenery name

    // The file of a tile in the cache: zoom_x_y.jpg.
    static QString tileName(int zoom, int x, int y);

    // basedir, separator, then each part joined by separators.
    QString join(std::initializer_list<QString> parts) const;

private:
    QString basedir_;
    QChar separator_;
};

// Whether a scenery name can be part of paths and batch-file lines: refused are an empty name, a
// name of dots only ("." and ".." leave the program directory), directory separators and the
// other characters Windows refuses in file names, a double quote, a percent sign, control
// characters, a name ending in a dot or a blank (Windows drops them) and Windows' device names
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an extension, in any letter
// case), on every platform. A name refused here never replaces the previous one, and the build
// refuses it.
bool safeScenename(const QString& scenename);

}  // namespace ts
