/*
 * Reads the maps.ini keys WINDOWS_DIR, CODE_PAGES and COMPILE_JOBS into the job state, fills in a
 * Windows directory when the program runs under WSL, and turns the state into the BuildForm and a
 * summary text. Each read helper returns nothing for a refused text and, when given a pointer,
 * writes why. A non-empty state.windowsdir selects the Windows form in buildform, with the OEM and
 * ANSI code pages; an empty one keeps the default form.
 */
#include "core/shell/windows_build.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/platform/wsl.h"
#include "core/shell/ini_value.h"

namespace ts {

namespace {

// A code page this system can write, or one that refuses every text and says why: a build in
// that form then stops at its first path, before anything is written.
CodePage codePageOrRefusal(int number) {
    if (auto page = numberedCodePage(number)) return *page;
    // The refusal page carries the reason as its name and an encoder that returns nothing for
    // every text.
    return {QStringLiteral("%1, which this system cannot write").arg(number),
            [](const QString&) -> std::optional<QByteArray> { return std::nullopt; }};
}

}  // namespace

std::optional<QString> readWindowsDir(const QString& text, QString* refusal) {
    QString dir = text.trimmed();
    // Forward slashes become backslashes, and trailing backslashes are dropped down to a length of
    // two: "C:/Scenery/" becomes "C:\Scenery" and "C:\" becomes "C:".
    dir.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (dir.size() > 2 && dir.endsWith(QLatin1Char('\\'))) dir.chop(1);
    // A drive letter, then a path without the characters Windows refuses in names.
    static const QRegularExpression windowsDir(QStringLiteral(R"(^[A-Za-z]:(\\[^\\<>:"|?*\x00-\x1f]+)*$)"));
    // ".." is refused as a whole path part only, so a name such as "a..b" passes.
    if (!windowsDir.match(dir).hasMatch() || dir.split(QLatin1Char('\\')).contains(QStringLiteral(".."))) {
        if (refusal) {
            *refusal = QStringLiteral("\"%1\" is no Windows directory such as C:\\Scenery\\TileScenery").arg(text);
        }
        return std::nullopt;
    }
    return dir;
}

std::optional<std::pair<int, int>> readCodePages(const QString& text, QString* refusal) {
    const QStringList parts = text.split(QLatin1Char(','));
    bool ok[2] = {false, false};
    // Anything other than exactly two comma-separated parts leaves both ok flags false, so "850"
    // and "850,1252,437" are refused.
    const int numbers[2] = {parts.size() == 2 ? parts[0].trimmed().toInt(&ok[0]) : 0,
                            parts.size() == 2 ? parts[1].trimmed().toInt(&ok[1]) : 0};
    if (!ok[0] || !ok[1]) {
        if (refusal)
            *refusal = QStringLiteral("takes two code page numbers OEM,ANSI such as 850,1252, not \"%1\"").arg(text);
        return std::nullopt;
    }
    for (int number : numbers) {
        // Both pages must be writable on this system when read; buildform still passes pages that
        // were set some other way through codePageOrRefusal.
        if (!numberedCodePage(number)) {
            if (refusal)
                *refusal = QStringLiteral("names the code page %1, which this system cannot write").arg(number);
            return std::nullopt;
        }
    }
    return std::pair{numbers[0], numbers[1]};
}

std::optional<int> readCompileJobs(const QString& text) {
    bool ok = false;
    const int jobs = text.trimmed().toInt(&ok);
    if (!ok || jobs < 1 || jobs > maxCompileJobs) return std::nullopt;
    return jobs;
}

WindowsSettingLine readWindowsSetting(JobState& state, const QString& line) {
    if (const auto dir = iniValue(line, QLatin1StringView("WINDOWS_DIR"))) {
        QString refusal;
        const auto windows = readWindowsDir(*dir, &refusal);
        if (!windows) return {true, QStringLiteral("WINDOWS_DIR: %1").arg(refusal)};
        state.windowsdir = *windows;
        return {true, std::nullopt};
    }
    if (const auto pages = iniValue(line, QLatin1StringView("CODE_PAGES"))) {
        QString refusal;
        const auto numbers = readCodePages(*pages, &refusal);
        if (!numbers) return {true, QStringLiteral("CODE_PAGES %1").arg(refusal)};
        state.oemcodepage = numbers->first;
        state.ansicodepage = numbers->second;
        return {true, std::nullopt};
    }
    if (const auto jobs = iniValue(line, QLatin1StringView("COMPILE_JOBS"))) {
        const auto value = readCompileJobs(*jobs);
        if (!value) {
            return {
                true,
                QStringLiteral("COMPILE_JOBS takes a whole number 1..%1, not \"%2\"").arg(maxCompileJobs).arg(*jobs)};
        }
        state.compilejobs = static_cast<std::int16_t>(*value);
        return {true, std::nullopt};
    }
    return {};
}

QString wslWindowsDir(JobState& state, const QString& proc) {
    // An explicit Windows directory, or a system not under WSL, leaves the state unchanged and
    // gives no text.
    if (!state.windowsdir.isEmpty() || !runsUnderWsl(proc)) return {};
    if (const auto windows = wslWindowsPath(state.basedir)) {
        state.windowsdir = *windows;
        return QStringLiteral("WSL: the batch and control files are written for Windows, in %1").arg(*windows);
    }
    return QStringLiteral(
               "WSL: the program directory %1 lies outside /mnt/<drive>/, so its batch file is written for this "
               "system. To compile on Windows, put the program directory on a Windows drive (below /mnt/c/, for "
               "example) or name its Windows place with WINDOWS_DIR in maps.ini (--windows-dir)")
        .arg(state.basedir);
}

BuildForm buildform(const JobState& state) {
    BuildForm form = state.windowsdir.isEmpty()
                         ? BuildForm{}
                         : windowsBuildForm(state.windowsdir, codePageOrRefusal(state.oemcodepage),
                                            codePageOrRefusal(state.ansicodepage));
    // The compile job count applies to both forms, Windows or not.
    form.compileJobs = state.compilejobs;
    return form;
}

QString buildFormText(const JobState& state) {
    QStringList parts;
    if (!state.windowsdir.isEmpty()) {
        parts << QStringLiteral("Batch and control files for Windows, in %1 (code pages %2 and %3)")
                     .arg(state.windowsdir)
                     .arg(state.oemcodepage)
                     .arg(state.ansicodepage);
    }
    // A single compiler run adds no part, so the text is empty when there is neither a Windows
    // directory nor more than one job.
    if (state.compilejobs > 1) parts << QStringLiteral("%1 compiler runs at once").arg(state.compilejobs);
    return parts.join(QStringLiteral("; "));
}

}  // namespace ts
