/*
 * Runs the built tilescenery-cli against a BuildSetup base directory and checks that a build with
 * corners but no scenery name is refused.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "build_setup.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun cli(const BuildSetup& b, const QStringList& arguments) {
    QProcess process;
    // Each call puts --base and the setup's directory ahead of the test's own arguments.
    process.start(QStringLiteral(TS_DIST_DIR "/tilescenery-cli"), QStringList{"--base", b.dir.path()} + arguments);
    process.waitForFinished(120000);
    // A crash gives -1; both streams are decoded as UTF-8.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(CliBuild, NeedsASceneryName) {
    BuildSetup b;
    const CliRun run = cli(b, {"--corners", "16.35,48.22,16.36,48.21", "build"});
    // A missing name gives exit code 2, with the reason on stderr.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("scenery name")) << qPrintable(run.err);
    EXPECT_FALSE(b.exists(".bat"));
}

}  // namespace
}  // namespace ts
