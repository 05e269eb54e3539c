#include "control_file.h"

namespace resample {

const ControlFile::Entry* ControlFile::Section::find(const QString& key) const {
    for (const Entry& entry : entries)
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0) return &entry;
    return nullptr;
}

const ControlFile::Section* ControlFile::section(const QString& name) const {
    for (const Section& section : sections_)
        if (section.name.compare(name, Qt::CaseInsensitive) == 0) return &section;
    return nullptr;
}

std::optional<ControlFile> ControlFile::parse(const QByteArray& text, QString& error) {
    ControlFile file;
    // Text in the system's code page, as the build writes it.
    const QString content = QString::fromLocal8Bit(text);
    qsizetype start = 0;
    int number = 0;
    while (start < content.size()) {
        ++number;
        const qsizetype end = content.indexOf(QLatin1Char('\n'), start);
        if (end < 0 || end == start || content[end - 1] != QLatin1Char('\r')) {
            error = QStringLiteral("line %1 does not end with CR LF").arg(number);
            return std::nullopt;
        }
        const QString line = content.mid(start, end - 1 - start);
        start = end + 1;
        if (line.contains(QLatin1Char('\r'))) {
            error = QStringLiteral("line %1 holds a lone CR").arg(number);
            return std::nullopt;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (name.isEmpty() || file.section(name)) {
                error =
                    QStringLiteral("line %1: section %2 %3")
                        .arg(number)
                        .arg(trimmed, name.isEmpty() ? QStringLiteral("has no name") : QStringLiteral("given twice"));
                return std::nullopt;
            }
            file.sections_.push_back({name, number, {}});
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? QString() : trimmed.left(equals).trimmed();
        if (key.isEmpty()) {
            error =
                QStringLiteral("line %1 is neither a [section] nor a key = value line: %2").arg(number).arg(trimmed);
            return std::nullopt;
        }
        if (file.sections_.empty()) {
            error = QStringLiteral("line %1: key %2 stands before the first [section]").arg(number).arg(key);
            return std::nullopt;
        }
        Section& section = file.sections_.back();
        if (section.find(key)) {
            error = QStringLiteral("line %1: [%2] %3 given twice").arg(number).arg(section.name, key);
            return std::nullopt;
        }
        section.entries.push_back({key, trimmed.mid(equals + 1).trimmed(), number});
    }
    if (file.sections_.empty()) {
        error = QStringLiteral("the file holds no [section]");
        return std::nullopt;
    }
    return file;
}

}  // namespace resample
