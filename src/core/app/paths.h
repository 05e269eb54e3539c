#pragma once

#include <QString>

namespace ts {

// The fixed places below the program directory. Every path the tool uses is built here, with
// one spelling per directory so that case-sensitive file systems see one directory each.
class Paths {
public:
    explicit Paths(QString basedir) : basedir_(std::move(basedir)) {}

    const QString& basedir() const { return basedir_; }

    QString mapsIni() const;
    QString tilesDir() const;     // with the closing separator
    QString bglCacheDir() const;  // with the closing separator
    QString tempDir() const;      // with the closing separator
    QString sourceDir() const;    // without the closing separator
    QString sourceFile(const QString& name) const;
    QString tempFile(const QString& name) const;
    QString converterDir() const;  // the image converter's directory, also its settings folder
    QString converter() const;
    QString sceneryBase(const QString& scenename) const;
    QString sceneryDir(const QString& scenename) const;  // with the closing separator
    QString batchFile(const QString& scenename) const;
    QString exclusionFile(const QString& scenename) const;
    QString overviewFile(const QString& scenename) const;  // "overview.png" without a scenery name

    // The file of a tile in the cache: zoom_x_y.jpg.
    static QString tileName(int zoom, int x, int y);

    // basedir, separator, then each part joined by separators.
    QString join(std::initializer_list<QString> parts) const;

private:
    QString basedir_;
};

// The platform's directory separator ("\" where the system writes it).
QString separator();

}  // namespace ts
