/*
 * Builds the lines of a build's batch file and writes them in the batch code page to PATH.part,
 * which close renames over PATH. In the one-at-a-time form each call writes its line at once. With
 * compile jobs, lines are kept as Entry records until close, which splits the resample lines among
 * helper batch files and writes the main file around them. Every path is checked against the code
 * page before its line is written or kept.
 */
#include "core/scenery/batch_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/platform/native_path.h"
#include "core/scenery/build_failure.h"

namespace ts {

namespace {

// For example, C:\100%\a becomes "C:\100%%\a".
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
    // A run given up before close, including a close that threw, leaves PATH.part behind, and it
    // is discarded here.
    if (!closed_) file_.discard();
}

QString compileJobFile(int job) { return QStringLiteral("compile_job%1.bat").arg(job); }
QString compileJobMarker(int job) { return QStringLiteral("compile_job%1.done").arg(job); }

void BatchFile::compileInJobs(int jobs, const QString& tempDir) {
    jobs_ = jobs;
    tempDir_ = tempDir;
}

void BatchFile::close() {
    // Only the resample entries go to the helpers, and the job count is capped at their number, so
    // fewer than two resamples give the one-at-a-time form.
    if (jobs_ > 1) {
        QStringList compiled;
        for (const Entry& entry : entries_) {
            if (entry.kind == Entry::Kind::resample) compiled << entry.text;
        }
        writeJobs(compiled, static_cast<int>(std::min<qsizetype>(jobs_, compiled.size())));
    }
    file_.close();
    std::error_code error;
    // PATH is replaced only after PATH.part is written and closed; on a failed rename closed_
    // stays false and the destructor discards the part file.
    std::filesystem::rename(nativePath(file_.path()), nativePath(path_), error);
    if (error) {
        throw BuildFailure{
            QStringLiteral("Cannot replace the batch file %1: %2").arg(path_, QString::fromStdString(error.message()))};
    }
    closed_ = true;
}

// The kept lines in the form for `jobs` compiler runs at once; below two, one after the other.
void BatchFile::writeJobs(const QStringList& compiled, int jobs) {
    const bool parallel = jobs > 1;
    // With no section line, the helpers' block goes after all entries.
    const auto head = static_cast<std::size_t>(headEnd_ < 0 ? qsizetype(entries_.size()) : headEnd_);
    // Runs one step past the last entry so that the helpers' block can also be written at the very
    // end.
    for (std::size_t i = 0; i <= entries_.size(); ++i) {
        if (parallel && i == head) {
            // The helpers first, so that the batch file never starts one that is not written.
            for (int job = 1; job <= jobs; ++job) {
                TextFile helper(tempDir_ + compileJobFile(job), QStringLiteral("batch file"),
                                TextFile::Encoding::codePage);
                // Round robin: with 5 blocks and 2 jobs, job 1 runs blocks 0, 2 and 4, and job 2
                // runs 1 and 3.
                for (qsizetype k = job - 1; k < compiled.size(); k += jobs) {
                    helper.bytes(encoded(resampleLine(compiled[k])));
                }
                // The marker is made after all of the job's compiler runs, so its existence tells
                // the main batch file that this job is done.
                helper.bytes(QByteArray("mkdir ") + compileJobMarker(job).toLatin1());
                helper.close();
            }
            write(QStringLiteral("REM %1 compiler runs at once: %2 to %3 in temp")
                      .arg(jobs)
                      .arg(compileJobFile(1), compileJobFile(jobs)));
            write(QStringLiteral("set notcompiled="));
            for (int job = 1; job <= jobs; ++job) {
                // Markers left by an earlier run are removed first, or the wait would end at once.
                write(QStringLiteral("if exist %1 rmdir %1").arg(compileJobMarker(job)));
            }
            for (int job = 1; job <= jobs; ++job)
                write(QStringLiteral("start \"\" /b cmd /c %1").arg(compileJobFile(job)));
            write(QStringLiteral(":wait"));
            // Waits about a second between checks of the markers.
            write(QStringLiteral("ping -n 2 127.0.0.1 >nul"));
            for (int job = 1; job <= jobs; ++job) {
                write(QStringLiteral("if not exist %1 goto wait").arg(compileJobMarker(job)));
            }
            // The markers are removed again once all jobs are done.
            for (int job = 1; job <= jobs; ++job) write(QStringLiteral("rmdir %1").arg(compileJobMarker(job)));
        }
        if (i == entries_.size()) break;
        const Entry& entry = entries_[i];
        switch (entry.kind) {
            case Entry::Kind::line:
                write(entry.text);
                break;
            case Entry::Kind::resample:
                // In the parallel form the helpers already hold the resample lines.
                if (!parallel) {
                    write(resampleLine(entry.text));
                    write(QString());
                }
                break;
            case Entry::Kind::copy:
                // A copy carries an infname only when it follows a resample; copies without one
                // stay unconditional.
                if (parallel && !entry.infname.isEmpty()) {
                    // Only a block the compiler made is copied; the others are named at the end.
                    write(QStringLiteral("if not exist %1 set notcompiled=%notcompiled% %2")
                              .arg(quoted(entry.text), entry.infname));
                    write(QStringLiteral("if exist %1 %2").arg(quoted(entry.text), copyLine(entry.text, entry.target)));
                } else {
                    write(copyLine(entry.text, entry.target));
                }
                break;
        }
    }
    if (parallel) {
        write(QStringLiteral("if defined notcompiled echo Not compiled:%notcompiled%"));
        write(QStringLiteral("if defined notcompiled pause"));
    }
}

QByteArray BatchFile::encoded(const QString& text) const {
    std::optional<QByteArray> bytes = codePage_.encode(text);
    if (!bytes) {
        throw BuildFailure{
            QStringLiteral("The batch file's code page (%1) cannot hold the line %2").arg(codePage_.name, text)};
    }
    return *std::move(bytes);
}

void BatchFile::write(const QString& text) { file_.bytes(encoded(text)); }

void BatchFile::line(const QString& text) {
    if (jobs_ > 1) {
        // Refused now, as the one-at-a-time form refuses it, before the run goes on.
        encoded(text);
        entries_.push_back({Entry::Kind::line, text, {}, {}});
        return;
    }
    write(text);
}

void BatchFile::changeDirectory() { line(QStringLiteral("cd temp")); }

void BatchFile::clear(const QString& sceneryDir) {
    checkPath(sceneryDir);
    line(clearLine(sceneryDir));
}

void BatchFile::section(const QString& text) {
    // Only the first section marks where the helpers' block goes; later sections leave headEnd_ as
    // it is.
    if (headEnd_ < 0) headEnd_ = static_cast<qsizetype>(entries_.size());
    line(text);
    blank();
}

void BatchFile::resample(const QString& infname) {
    if (jobs_ > 1) {
        entries_.push_back({Entry::Kind::resample, infname, {}, {}});
        // Remembered so that the next copy is tied to this block's control file.
        lastResample_ = infname;
        return;
    }
    line(resampleLine(infname));
    blank();
}

void BatchFile::copy(const QString& from, const QString& to) {
    checkPath(from);
    checkPath(to);
    if (jobs_ > 1) {
        // std::exchange hands the resample's name to this copy and clears it, so only the first
        // copy after a resample is guarded.
        entries_.push_back({Entry::Kind::copy, from, to, std::exchange(lastResample_, QString())});
        return;
    }
    line(copyLine(from, to));
}

void BatchFile::remove(const QString& path) {
    checkPath(path);
    line(deleteLine(path));
}

void BatchFile::blank() { line(QString()); }

}  // namespace ts
