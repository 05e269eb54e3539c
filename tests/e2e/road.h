#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "program_dir.h"

namespace ts::test {

// What a program printed and how it ended.
struct ProgramRun {
    int status = -1;
    QString out, err;
};

// tilescenery-cli on a program directory; the environment (http_proxy among it) is inherited.
ProgramRun runCli(const ProgramDir& dir, const QStringList& arguments);

// The batch file of a scenery, run by the batch runner with the compiler stand-in.
ProgramRun runBatch(const ProgramDir& dir, const QString& scenename);

// A KML file whose first coordinates element spans the box, written into the directory.
QString writeKml(const QString& directory, const QString& scenename, double west, double north, double east,
                 double south);

// Every file below a directory with a digest of its content, by relative path.
QMap<QString, QByteArray> snapshot(const QString& directory);

// The lines of a text file ended by CR LF.
QStringList crlfLines(const QByteArray& text);

}  // namespace ts::test
