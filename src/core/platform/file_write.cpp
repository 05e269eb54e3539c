#include "core/platform/file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <filesystem>
#include <system_error>

#include "core/platform/native_path.h"

namespace ts {

namespace {

QString problem(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// A name beside the file (or in `scratchDir`) that no other writer, this one's other files or
// another copy, uses.
QString sideName(const QString& path, const QString& scratchDir) {
    const QString base = scratchDir.isEmpty() ? path : scratchDir + QFileInfo(path).fileName();
    return base + QStringLiteral(".%1.new").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Writes through an unbuffered file, so that a failing write (a full disk, a quota, a size limit)
// is seen at the write that fails and not at a later flush that nobody checks. A short write is
// followed by another, which fails with the system's reason.
bool writeChecked(QFile& file, const QByteArray& text) {
    for (qsizetype done = 0; done < text.size();) {
        const qint64 wrote = file.write(text.constData() + done, text.size() - done);
        if (wrote <= 0) return false;
        done += static_cast<qsizetype>(wrote);
    }
    return file.flush() && file.error() == QFileDevice::NoError;
}

}  // namespace

std::optional<QString> replaceFile(const QString& path, const QByteArray& text, FileAccess access,
                                   const QString& scratchDir) {
    const QString side = sideName(path, scratchDir);
    const QFileDevice::Permissions permissions =
        access == FileAccess::ownerOnly
            ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                  QFileDevice::ReadOther | QFileDevice::WriteOther;  // the umask decides the rest
    QFile out(side);
    // NewOnly: created here and now, so a link or a file of another writer under the name fails.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, permissions)) {
        return problem(path, out.errorString());
    }
    const bool written = writeChecked(out, text);
    const QString reason = out.errorString();
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        QFile::remove(side);
        return problem(path, written ? out.errorString() : reason);
    }
    std::error_code error;
    std::filesystem::rename(nativePath(side), nativePath(path), error);
    if (error) {
        QFile::remove(side);
        return problem(path, QString::fromStdString(error.message()));
    }
    return std::nullopt;
}

std::optional<QString> appendToFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return problem(path, file.errorString());
    }
    if (!writeChecked(file, text)) return problem(path, file.errorString());
    return std::nullopt;
}

}  // namespace ts
