/*
 * Tests runsUnderWsl, which decides from a proc directory passed as a path, and wslWindowsPath,
 * which maps a path below /mnt/<drive letter>/ to a Windows path. Each case builds its own
 * temporary proc tree holding at most one file, so the result does not depend on the machine that
 * runs the tests.
 */
#include "core/platform/wsl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt_print.h"

namespace ts {
namespace {

// A proc file system as WSL 1, WSL 2 and plain Linux show it.
TEST(Wsl, IsToldApartByItsInteropHandlerOrItsKernelRelease) {
    const struct {
        const char* file;  // below proc/, empty: none
        const char* content;
        bool wsl;
    } cases[] = {
        {"sys/fs/binfmt_misc/WSLInterop", "enabled\n", true},
        {"sys/fs/binfmt_misc/WSLInterop-late", "enabled\n", true},
        {"sys/kernel/osrelease", "5.15.153.1-microsoft-standard-WSL2\n", true},
        {"sys/kernel/osrelease", "4.4.0-19041-Microsoft\n", true},
        {"sys/kernel/osrelease", "6.1.0-18-amd64\n", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        QTemporaryDir proc;
        // An empty name leaves the proc directory empty, which must read as plain Linux.
        if (*c.file) {
            const QString path = proc.filePath(c.file);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        EXPECT_EQ(runsUnderWsl(proc.path()), c.wsl);
    }
}

TEST(Wsl, ADirectoryOnAWindowsDriveHasItsWindowsName) {
    const struct {
        const char* path;
        const char* windows;  // nullptr: none
    } cases[] = {
        {"/mnt/c/Scenery/TileScenery", "C:\\Scenery\\TileScenery"},
        {"/mnt/d/", "D:"},
        {"/mnt/e/Flug Simulator/100% Müller", "E:\\Flug Simulator\\100% Müller"},
        {"/mnt/c//Scenery/", "C:\\Scenery"},
        {"/home/pilot/TileScenery", nullptr},  // the Linux side's own files
        {"/mnt/wsl/TileScenery", nullptr},     // not a drive
        {"/mnt/c/../../etc", nullptr},
        {"mnt/c/Scenery", nullptr},
        {"/media/c/Scenery", nullptr},
    };
    // The drive letter is upper-cased, and blanks, percent signs and non-ASCII letters are kept.
    // Doubled and trailing slashes are dropped, so /mnt/d/ gives D:. A "..", a relative path and
    // any directory other than a one-letter drive below /mnt give no Windows name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<QString> windows = wslWindowsPath(QString::fromUtf8(c.path));
        if (c.windows) {
            EXPECT_EQ(windows, QString::fromUtf8(c.windows));
        } else {
            // gtest evaluates the message only when the check fails, that is when a path came
            // back, so dereferencing windows there is valid.
            EXPECT_FALSE(windows) << qPrintable(*windows);
        }
    }
}

}  // namespace
}  // namespace ts
