/*
 * Helpers for tests that drive built command-line programs and inspect the files they leave. A
 * program path is taken from the environment or the build, then run to completion with both output
 * streams captured. Bitmaps can be written and their headers read back, and saveBitmap24 uses
 * bitmapHeader to check its own result. Failures here are reported as gtest failures in the
 * calling test, not as return values.
 */
#include "tool_run.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QtEndian>

namespace ts::test {

QString toolProgram(const char* variable, const QString& built) {
    const QString chosen = qEnvironmentVariable(variable);
    // An empty variable and an unset one both fall back to the built program.
    return chosen.isEmpty() ? built : chosen;
}

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    QProcess process;
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    const QString launcher = qEnvironmentVariable("TS_TOOL_LAUNCHER");
    if (launcher.isEmpty()) {
        process.start(program, arguments);
    } else {
        // The launcher receives the program as its first argument, followed by the original
        // arguments.
        process.start(launcher, QStringList{program} + arguments);
    }
    ToolRun run;
    // Starting may take any time, but finishing gets 120000 ms; if either fails, the returned run
    // keeps exitCode -1 and empty output.
    if (!process.waitForStarted(-1) || !process.waitForFinished(120000)) {
        ADD_FAILURE() << "could not run " << program.toStdString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash yields -1 instead of whatever exit code Qt reports for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, just as an empty file does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_TRUE inside a void helper returns from this helper only, and the calling test carries
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

void saveBitmap24(const QImage& picture, const QString& path) {
    // Converting to RGB888 first makes Qt write 24 bits per pixel; the header check on the next
    // line confirms it.
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) << path.toStdString();
    ASSERT_EQ(bitmapHeader(path).bitsPerPixel, 24);
}

BitmapHeader bitmapHeader(const QString& path) {
    const QByteArray bytes = fileBytes(path);
    // 54 bytes covers the BMP file header plus the info header; a shorter file, or one not
    // starting with "BM", gives all three fields 0.
    if (bytes.size() < 54 || !bytes.startsWith("BM")) return {};
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    return {qFromLittleEndian<quint16>(data + 28), qFromLittleEndian<qint32>(data + 18),
            qFromLittleEndian<qint32>(data + 22)};
}

}  // namespace ts::test
