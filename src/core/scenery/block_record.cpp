/*
 * Turns a block's record into one text line and back, and loads and saves the whole record. `read`
 * parses each line of the file with `readBlockRecordLine` and keeps only those that parse, so
 * later lines for the same block replace earlier ones. `write` formats every entry with
 * `blockRecordLine` into a side file and then renames it over the record. The parser expects the
 * block name, then mode, compression, shift and missing in that order, then any of source, water
 * and seasons, also in that order.
 */
#include "core/scenery/block_record.h"

#include <QFile>
#include <QStringList>
#include <filesystem>
#include <system_error>

#include "core/platform/native_path.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/text_file.h"

namespace ts {

namespace {

// "name=value" of `word` when its name is `name`.
bool value(const QString& word, const QString& name, QString& text) {
    // The `=` is part of the prefix, so "shift=3" with name "shift" gives "3", while a word such
    // as "shifty=3" does not match.
    if (!word.startsWith(name + QLatin1Char('='))) return false;
    text = word.mid(name.size() + 1);
    return true;
}

// False when the name differs or the text is not an integer; `result` is still overwritten in the
// second case.
bool number(const QString& word, const QString& name, int& result) {
    QString text;
    if (!value(word, name, text)) return false;
    bool ok = false;
    result = text.toInt(&ok);
    return ok;
}

}  // namespace

QString blockRecordLine(const QString& block, const BlockSource& source) {
    QStringList missing;
    // Each tile becomes "column.row", so QPoint(7,3) gives "7.3"; no missing tiles leaves
    // "missing=" with nothing after it.
    for (const QPoint& tile : source.missing) missing << QStringLiteral("%1.%2").arg(tile.x()).arg(tile.y());
    const QString line = QStringLiteral("%1 mode=%2 compression=%3 shift=%4 missing=%5")
                             .arg(block, source.mode)
                             .arg(source.compression)
                             .arg(source.shift)
                             .arg(missing.join(QLatin1Char(',')));
    // Optional words are added only when they are non-empty, and in the order the reader tries
    // them.
    QString optional;
    if (!source.source.isEmpty()) optional += QStringLiteral(" source=") + source.source;
    if (!source.water.isEmpty()) optional += QStringLiteral(" water=") + source.water;
    if (!source.seasons.isEmpty()) optional += QStringLiteral(" seasons=") + source.seasons;
    return line + optional;
}

bool readBlockRecordLine(const QString& line, QString& block, BlockSource& source) {
    const QStringList words = line.split(QLatin1Char(' '));
    // Five fixed words plus at most three optional ones. A double space yields an empty word, so
    // the line fails.
    if (words.size() < 5 || words.size() > 8 || words[0].isEmpty()) return false;
    BlockSource read;
    QString missing;
    if (!value(words[1], QStringLiteral("mode"), read.mode) || read.mode.isEmpty() ||
        !number(words[2], QStringLiteral("compression"), read.compression) ||
        !number(words[3], QStringLiteral("shift"), read.shift) ||
        !value(words[4], QStringLiteral("missing"), missing)) {
        return false;
    }
    // The optional words, in this order: the provider, the water, the seasons.
    qsizetype next = 5;
    // Each optional name is tried once, at the current position only. A word out of order is never
    // consumed, so the count check below rejects the line; for example, "seasons=" before "water="
    // leaves the water word behind.
    for (const auto& [name, into] :
         {std::pair{QStringLiteral("source"), &read.source}, std::pair{QStringLiteral("water"), &read.water},
          std::pair{QStringLiteral("seasons"), &read.seasons}}) {
        if (next < words.size() && value(words[next], name, *into)) {
            // An empty optional value is rejected, because the writer never emits one.
            if (into->isEmpty()) return false;
            ++next;
        }
    }
    if (next != words.size()) return false;
    // An empty list means no missing tiles; splitting it would give one empty piece, and that
    // would fail.
    if (!missing.isEmpty()) {
        for (const QString& tile : missing.split(QLatin1Char(','))) {
            const QStringList xy = tile.split(QLatin1Char('.'));
            bool okx = false, oky = false;
            if (xy.size() != 2) return false;
            read.missing.emplace_back(xy[0].toInt(&okx), xy[1].toInt(&oky));
            if (!okx || !oky) return false;
        }
    }
    // The outputs are assigned only on success, so the caller's variables stay unchanged when this
    // returns false.
    block = words[0];
    source = std::move(read);
    return true;
}

BlockRecord BlockRecord::read(const QString& path) {
    BlockRecord record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return record;
    // Splitting on LF and dropping a trailing CR reads both CR LF and LF files. The empty piece
    // after the final newline fails to parse and is skipped.
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        QString block;
        BlockSource source;
        if (readBlockRecordLine(QString::fromUtf8(line), block, source)) record.set(block, std::move(source));
    }
    return record;
}

void BlockRecord::write(const QString& path) const {
    const QString scratch = path + QStringLiteral(".part");
    {
        TextFile file(scratch, QStringLiteral("block record"), TextFile::Encoding::utf8);
        for (const auto& [block, source] : blocks_) file.line(blockRecordLine(block, source));
        file.close();
    }
    std::error_code error;
    // On failure the scratch file is removed and the previous record is left in place.
    std::filesystem::rename(nativePath(scratch), nativePath(path), error);
    if (error) {
        QFile::remove(scratch);
        throw BuildFailure{QStringLiteral("Cannot replace the block record %1: %2")
                               .arg(path, QString::fromStdString(error.message()))};
    }
}

const BlockSource* BlockRecord::find(const QString& block) const {
    const auto it = blocks_.find(block);
    return it == blocks_.end() ? nullptr : &it->second;
}

}  // namespace ts
