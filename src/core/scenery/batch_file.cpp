#include "core/scenery/batch_file.h"

namespace ts {

namespace {

QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

}  // namespace

BatchFile::BatchFile(const QString& path) : file_(path, QStringLiteral("batch file"), TextFile::Encoding::codePage) {}

void BatchFile::changeDirectory() { file_.line(QStringLiteral("cd temp")); }

void BatchFile::clear(const QString& sceneryDir) {
    file_.line(QStringLiteral("DEL /q ") + quoted(sceneryDir + QStringLiteral("*.*")));
}

void BatchFile::section(const QString& line) {
    file_.line(line);
    blank();
}

void BatchFile::resample(const QString& infname) {
    file_.line(QStringLiteral("resample ") + infname);
    blank();
}

void BatchFile::copy(const QString& from, const QString& to) {
    file_.line(QStringLiteral("copy ") + quoted(from) + QLatin1Char(' ') + quoted(to));
}

void BatchFile::remove(const QString& path) { file_.line(QStringLiteral("del ") + quoted(path)); }

void BatchFile::blank() { file_.line(QString()); }

}  // namespace ts
