#include "core/scenery/batch_file.h"

#include <QStringEncoder>

#include "core/scenery/build_failure.h"

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace ts {

namespace {

QString quoted(const QString& path) { return QLatin1Char('"') + batchPath(path) + QLatin1Char('"'); }

}  // namespace

BatchEncoding systemBatchEncoding() {
#if defined(Q_OS_WIN)
    return [](const QString& text) -> std::optional<QByteArray> {
        if (text.isEmpty()) return QByteArray();
        const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
        const UINT codePage = GetOEMCP();
        // UTF-8 holds every text, and takes neither the flag nor the lost-character report.
        if (codePage == CP_UTF8) return text.toUtf8();
        BOOL lost = FALSE;
        const int size =
            WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), nullptr, 0, nullptr, &lost);
        if (size <= 0 || lost) return std::nullopt;
        QByteArray bytes(size, Qt::Uninitialized);
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), bytes.data(), size, nullptr,
                            nullptr);
        return bytes;
    };
#else
    return [](const QString& text) -> std::optional<QByteArray> {
        QStringEncoder encode(QStringConverter::System);
        QByteArray bytes = encode(text);
        if (encode.hasError()) return std::nullopt;
        return bytes;
    };
#endif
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

BatchFile::BatchFile(const QString& path, BatchEncoding encoding)
    : file_(path, QStringLiteral("batch file"), TextFile::Encoding::codePage), encoding_(std::move(encoding)) {}

void BatchFile::checkPath(const QString& path) const {
    if (!encoding_(path)) {
        throw BuildFailure{QStringLiteral("The batch file's code page cannot hold the path %1").arg(path)};
    }
}

void BatchFile::line(const QString& text) {
    const std::optional<QByteArray> bytes = encoding_(text);
    if (!bytes) throw BuildFailure{QStringLiteral("The batch file's code page cannot hold the line %1").arg(text)};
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
