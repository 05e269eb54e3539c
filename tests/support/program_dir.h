#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ts::test {

// A temporary program directory made like the built dist/: maps.ini, source/, Iview/, bin/ and an
// empty temp/ (copied from the build where it has them), removed when the test ends. It is a folder
// of its own temporary folder, so a test can check that nothing was written beside it.
class ProgramDir {
public:
    // maps.ini holds `mapsIni` (CR LF line ends are added); the default is the shipped one. A line
    // RATE=0 follows: tests ask the fake service at full speed.
    explicit ProgramDir(const QString& mapsIni = QString());

    QString path() const { return path_; }
    QString file(const QString& relative) const { return path_ + "/" + relative; }
    void write(const QString& relative, const QByteArray& content) const;
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir root_;
    QString path_;
};

}  // namespace ts::test
