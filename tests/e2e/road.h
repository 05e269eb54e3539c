#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "cli_run.h"
#include "program_dir.h"
#include "text_lines.h"

namespace ts::test {

// The batch file of a scenery, run by the batch runner with the compiler stand-in.
ProgramRun runBatch(const ProgramDir& dir, const QString& scenename);

// A KML file whose first coordinates element spans the box, written into the directory.
QString writeKml(const QString& directory, const QString& scenename, double west, double north, double east,
                 double south);

// Every file below a directory with a digest of its content, by relative path.
QMap<QString, QByteArray> snapshot(const QString& directory);

}  // namespace ts::test
