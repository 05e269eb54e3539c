#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ts::test {

// A Windows program directory on this machine, for a build in the Windows form (tests'
// windowsForm()): "\" is no separator here, so every path such a build uses (for example
// C:\Tool\temp\15_000000.bmp) is one name in a scratch directory, which is the working directory
// while this value lives. It starts with the shipped pictures and masks of the built program
// directory; layOut() makes the tree the names stand for.
class WindowsProgramDir {
public:
    explicit WindowsProgramDir(const QString& basedir = QStringLiteral("C:\\Tool"));
    ~WindowsProgramDir();
    WindowsProgramDir(const WindowsProgramDir&) = delete;
    WindowsProgramDir& operator=(const WindowsProgramDir&) = delete;

    const QString& basedir() const { return basedir_; }
    // The Windows path of `relative` ("temp\\15_000000.inf") below the program directory.
    QString path(const QString& relative) const { return basedir_ + QLatin1Char('\\') + relative; }
    void write(const QString& relative, const QByteArray& content) const;
    QByteArray read(const QString& relative) const;  // empty when missing
    bool exists(const QString& relative) const;
    // Every name in the scratch directory, sorted.
    QStringList names() const;

    // Makes the tree below `driveC`, the directory that stands for "C:\": C:\Tool\temp\a.bmp
    // becomes driveC/Tool/temp/a.bmp. Returns false when a file cannot be placed.
    bool layOut(const QString& driveC) const;

private:
    QTemporaryDir scratch_;
    QString previous_;
    QString basedir_;
};

}  // namespace ts::test
