#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ts::test {

// What an outside program did: its exit status and what it printed.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program under test: the one the environment variable names (a Windows build, say), or the
// one built here.
QString toolProgram(const char* variable, const QString& built);

// Runs `program` with `arguments` in `workingDirectory` and waits for it (two minutes at most).
// With TS_TOOL_LAUNCHER set the program is run through it (wine64 for a Windows build).
ToolRun runTool(const QString& program, const QStringList& arguments, const QString& workingDirectory = QString());

QByteArray fileBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// Saves `picture` as a 24-bit Windows bitmap.
void saveBitmap24(const QImage& picture, const QString& path);

// The bits per pixel, width and height that a bitmap file's header declares (0 when not a bitmap).
struct BitmapHeader {
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
};
BitmapHeader bitmapHeader(const QString& path);

}  // namespace ts::test
