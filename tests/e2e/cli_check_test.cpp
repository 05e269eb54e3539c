// A service's human check through tilescenery-cli: the user answers it in a browser of their own
// and hands the browser's cookies to the run, or ends the input at the prompt.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "fake_tile_service.h"
#include "qt_print.h"
#include "road.h"

namespace ts {
namespace {

using test::FakeTileService;
using test::ProgramDir;

const QStringList oneBlock{"--corners", "11.45,48.2,11.46,48.199"};  // 64 tiles

// The user's own browser, which answers the service's check page: curl with a cookie jar that it
// writes in the Netscape format, as a browser's export extension would.
struct UsersBrowser {
    QString jar;
    QString agent = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0");

    void get(const QString& proxy, const QString& url) const {
        QProcess curl;
        curl.start("curl", {"-s", "-o", "/dev/null", "-x", proxy, "-A", agent, "-b", jar, "-c", jar, url});
        curl.waitForFinished(30000);
    }
    // Opens the refused address, then sends the check's form with the word it asks for.
    void answerCheck(const QString& proxy, const QString& address) const {
        get(proxy, address);
        const QUrl tile(address);
        get(proxy,
            QStringLiteral("http://%1/sorry/check?answer=%2&continue=%3")
                .arg(tile.host(), FakeTileService::checkWord, QString::fromUtf8(QUrl::toPercentEncoding(address))));
    }
};

int refusals(const std::vector<FakeTileService::Request>& requests) {
    return static_cast<int>(
        std::count_if(requests.begin(), requests.end(), [](const auto& r) { return !r.refused.isEmpty(); }));
}

int cachedTiles(const ProgramDir& dir) { return QDir(dir.file("TilesCache")).entryList({"*.jpg"}, QDir::Files).size(); }

struct CliCheck : ::testing::Test {
    FakeTileService service;
    ProgramDir dir{"SERVICE=google.com VERSION=v=55\nBORDER=0\nCOMPRESSION=85"};
    QTemporaryDir home;
    UsersBrowser browser{home.filePath("exported-cookies.txt")};
    void SetUp() override { ASSERT_TRUE(service.started()); }
};

TEST_F(CliCheck, ACookieFileOfAnAnsweredCheckLetsTheRunThroughAndTheSessionKeepsIt) {
    service.behave({.guardAfter = 0});
    browser.answerCheck(service.proxy(), "http://khm0.google.com/kh?v=55&x=1&y=2&z=15");
    ASSERT_TRUE(QFile::exists(browser.jar));
    service.reset();
    // An export of every site, as browsers offer it, with a cookie that never expires.
    QFile jar(browser.jar);
    ASSERT_TRUE(jar.open(QIODevice::Append));
    jar.write(
        ".bank.example\tTRUE\t/\tTRUE\t0\tSESSION\tsecret\n.mail.example\tTRUE\t/\tTRUE\t0\tSID\ts\n"
        ".google.com\tTRUE\t/\tFALSE\t1e30\tNEVER\t1\n");
    jar.close();

    const test::ProgramRun run = test::runCli(dir, oneBlock + QStringList{"--cookies", browser.jar, "download"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(browser.jar + ": 2 cookies of other sites ignored")) << run.err.toStdString();
    EXPECT_FALSE(dir.read("cookies.txt").contains(".example"));
    EXPECT_TRUE(dir.read("cookies.txt").contains("\t253402300799\tNEVER\t1\r\n"));
    EXPECT_EQ(cachedTiles(dir), 64);
    const auto requests = service.requests();
    EXPECT_EQ(requests.size(), 64u);
    EXPECT_EQ(refusals(requests), 0);
    EXPECT_TRUE(requests.front().agent.startsWith("Mozilla/5.0 ("));

    // The session file holds the exemption for the next run, which needs no --cookies.
    EXPECT_TRUE(dir.read("cookies.txt").contains(FakeTileService::exemptionCookie));
    QDir(dir.file("TilesCache")).removeRecursively();
    service.reset();
    EXPECT_EQ(test::runCli(dir, oneBlock + QStringList{"download"}).exitCode, 0);
    EXPECT_EQ(refusals(service.requests()), 0);
}

TEST_F(CliCheck, RefusesACookieFileItCannotRead) {
    QFile bad(browser.jar);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("# Netscape HTTP Cookie File\n.google.com TRUE / FALSE 0 N v\n");
    bad.close();
    const struct {
        QString file;
        QString says;
    } cases[] = {
        {browser.jar, browser.jar + ", line 2: not a cookie"},
        {home.filePath("missing.txt"), home.filePath("missing.txt") + ": cannot be opened"},
    };
    for (const auto& c : cases) {
        const test::ProgramRun run = test::runCli(dir, oneBlock + QStringList{"--cookies", c.file, "download"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    }
    EXPECT_TRUE(service.requests().empty());
}

#ifndef _WIN32
// tilescenery-cli with its standard input on a pseudo-terminal, as a user at a terminal runs it.
class TerminalRun {
public:
    TerminalRun(const ProgramDir& dir, const QStringList& arguments) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        process_.setStandardInputFile(QString::fromLocal8Bit(ptsname(master_)));
        process_.start(QStringLiteral(TS_DIST_DIR "/tilescenery-cli"), QStringList{"--base", dir.path()} + arguments);
    }
    ~TerminalRun() {
        if (process_.state() != QProcess::NotRunning) process_.kill();
        process_.waitForFinished(5000);
        if (master_ >= 0) ::close(master_);
    }

    // Waits until standard error shows the text; returns all it shows.
    QString waitFor(const QString& text) {
        QElapsedTimer waited;
        waited.start();
        while (!err_.contains(text) && waited.elapsed() < 60000 && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        }
        return err_;
    }
    void type(const QByteArray& keys) const { ASSERT_EQ(::write(master_, keys.constData(), keys.size()), keys.size()); }
    // Ctrl-C, as the terminal sends it to the program in the foreground.
    void interrupt() const { ::kill(static_cast<pid_t>(process_.processId()), SIGINT); }
    // Waits for the end; false when it does not come within the time.
    bool finished(int seconds) {
        const bool ended = process_.waitForFinished(seconds * 1000);
        err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return ended;
    }
    int exitCode() const { return process_.exitCode(); }
    const QString& err() const { return err_; }

private:
    int master_ = -1;
    QProcess process_;
    QString err_;
};

// The address the prompt asks the user to open.
QString promptedAddress(const QString& err) {
    const auto match = QRegularExpression("answer the check there:\\n\\s+(\\S+)\\n").match(err);
    return match.captured(1);
}

TEST_F(CliCheck, EnterAfterTheCookiesAreExportedContinuesFromTheRefusedTile) {
    service.behave({.guardAfter = 10});
    QFile empty(browser.jar);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));  // the file the user will export to
    empty.close();
    TerminalRun cli(dir, oneBlock + QStringList{"--connections", "1", "--cookies", browser.jar, "download"});
    const QString prompt = cli.waitFor("Press Enter");
    ASSERT_TRUE(prompt.contains("Press Enter to continue the download")) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(browser.jar)) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(dir.file("cookies.txt"))) << prompt.toStdString();
    const QString address = promptedAddress(prompt);
    ASSERT_EQ(address, service.requests().back().url) << prompt.toStdString();
    const QString refusedTile = service.requests().back().tile();
    EXPECT_EQ(service.requests().size(), 11u);

    browser.answerCheck(service.proxy(), address);
    const auto beforeEnter = service.requests().size();
    cli.type("\n");
    ASSERT_TRUE(cli.finished(120));
    EXPECT_EQ(cli.exitCode(), 0) << cli.err().toStdString();
    EXPECT_EQ(cachedTiles(dir), 64);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), beforeEnter + 54);          // the refused tile again, then the 53 after it
    EXPECT_EQ(requests[beforeEnter].tile(), refusedTile);  // under a new server number
    for (auto r = requests.begin() + static_cast<std::ptrdiff_t>(beforeEnter); r != requests.end(); ++r) {
        EXPECT_TRUE(r->refused.isEmpty()) << r->url.toStdString();
    }
}

TEST_F(CliCheck, EnterReadsBothFilesAndSaysWhatIsWrongWithEach) {
    service.behave({.guardAfter = 10});
    QFile empty(browser.jar);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    TerminalRun cli(dir, oneBlock + QStringList{"--connections", "1", "--cookies", browser.jar, "download"});
    const QString address = promptedAddress(cli.waitFor("Press Enter"));
    ASSERT_FALSE(address.isEmpty());
    browser.answerCheck(service.proxy(), address);
    // The session file spoilt by hand: its problem does not keep the export from being read.
    QFile session(dir.file("cookies.txt"));
    ASSERT_TRUE(session.open(QIODevice::Append));
    session.write("spoilt by hand\n");
    session.close();
    cli.type("\n");
    ASSERT_TRUE(cli.finished(120));
    EXPECT_EQ(cli.exitCode(), 0) << cli.err().toStdString();
    EXPECT_TRUE(cli.err().contains(dir.file("cookies.txt") + ", line ")) << cli.err().toStdString();
    EXPECT_EQ(cachedTiles(dir), 64);
}

// Ctrl-D ends the input, Ctrl-C the wait: either ends the run with the resume point.
TEST_F(CliCheck, TheEndOfInputOrCtrlCAtThePromptEndsTheRunWithoutAnotherRequest) {
    for (const bool ctrlC : {false, true}) {
        SCOPED_TRACE(ctrlC ? "Ctrl-C" : "Ctrl-D");
        service.reset();
        service.behave({.guardAfter = 10});
        QDir(dir.file("TilesCache")).removeRecursively();
        TerminalRun cli(dir, oneBlock + QStringList{"--connections", "1", "download"});
        const QString prompt = cli.waitFor("Press Enter");
        // Without --cookies the prompt names the session file.
        EXPECT_TRUE(prompt.contains("into the session file\n     " + dir.file("cookies.txt"))) << prompt.toStdString();
        if (ctrlC) {
            cli.interrupt();
        } else {
            cli.type("\x04");
        }
        ASSERT_TRUE(cli.finished(30)) << "the run went on after the end of its input";
        EXPECT_EQ(cli.exitCode(), 1);
        EXPECT_TRUE(cli.err().contains(ctrlC ? "Stopped at the human check." : "No answer to the human check."))
            << cli.err().toStdString();
        EXPECT_TRUE(cli.err().contains("run again with --resume-at 54")) << cli.err().toStdString();
        EXPECT_EQ(service.requests().size(), 11u);
        EXPECT_EQ(cachedTiles(dir), 10);
    }
}
#endif

}  // namespace
}  // namespace ts
