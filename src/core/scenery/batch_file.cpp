#include "core/scenery/batch_file.h"

#include <filesystem>
#include <system_error>

#include "core/platform/native_path.h"
#include "core/scenery/build_failure.h"

namespace ts {

namespace {

QString quoted(const QString& path) { return QLatin1Char('"') + batchPath(path) + QLatin1Char('"'); }

}  // namespace

void checkBatchPath(const CodePage& codePage, const QString& path) {
    if (!codePage.encode(path)) {
        throw BuildFailure{
            QStringLiteral("The batch file's code page (%1) cannot hold the path %2").arg(codePage.name, path)};
    }
}

QString batchPath(const QString& path) {
    QString doubled = path;
    return doubled.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString clearLine(const QString& sceneryDir) { return QStringLiteral("DEL /q ") + quoted(sceneryDir + "*.*"); }

QString copyLine(const QString& from, const QString& to) {
    return QStringLiteral("copy ") + quoted(from) + QLatin1Char(' ') + quoted(to);
}

QString deleteLine(const QString& path) { return QStringLiteral("del ") + quoted(path); }

QString resampleLine(const QString& infname) { return QStringLiteral("resample ") + infname; }

BatchFile::BatchFile(const QString& path, CodePage codePage)
    : path_(path),
      file_(path + QStringLiteral(".part"), QStringLiteral("batch file"), TextFile::Encoding::codePage),
      codePage_(std::move(codePage)) {}

BatchFile::~BatchFile() {
    if (!closed_) file_.discard();
}

void BatchFile::close() {
    file_.close();
    std::error_code error;
    std::filesystem::rename(nativePath(file_.path()), nativePath(path_), error);
    if (error) {
        throw BuildFailure{
            QStringLiteral("Cannot replace the batch file %1: %2").arg(path_, QString::fromStdString(error.message()))};
    }
    closed_ = true;
}

void BatchFile::line(const QString& text) {
    const std::optional<QByteArray> bytes = codePage_.encode(text);
    if (!bytes) {
        throw BuildFailure{
            QStringLiteral("The batch file's code page (%1) cannot hold the line %2").arg(codePage_.name, text)};
    }
    file_.bytes(*bytes);
}

void BatchFile::changeDirectory() { line(QStringLiteral("cd temp")); }

void BatchFile::clear(const QString& sceneryDir) {
    checkPath(sceneryDir);
    line(clearLine(sceneryDir));
}

void BatchFile::section(const QString& text) {
    line(text);
    blank();
}

void BatchFile::resample(const QString& infname) {
    line(resampleLine(infname));
    blank();
}

void BatchFile::copy(const QString& from, const QString& to) {
    checkPath(from);
    checkPath(to);
    line(copyLine(from, to));
}

void BatchFile::remove(const QString& path) {
    checkPath(path);
    line(deleteLine(path));
}

void BatchFile::blank() { line(QString()); }

}  // namespace ts
