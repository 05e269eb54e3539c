/*
 * Tests the cookie-file functions readCookieLine, cookieLine, readCookieText, writableCookie and
 * cookieOfSites, and WebSession, which holds cookies and keeps them in a file. Cookies are lines
 * in the tab-separated Netscape format; a refused line comes with a problem text. WebSession::set
 * and remove return whether anything changed, and generation grows only when something did. A
 * session given a file writes it after each change and reads it back at construction, filtered to
 * its sites and with expired cookies dropped.
 */
#include "core/platform/web_session.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

#include "qt_print.h"

namespace ts {
namespace {

// Computed once, at static initialisation, a day after the run's start, so a cookie with this
// expiry is still valid throughout the tests; earlier is a day before, so its cookies are already
// expired.
const std::int64_t later = QDateTime::currentSecsSinceEpoch() + 86400;
const std::int64_t earlier = QDateTime::currentSecsSinceEpoch() - 86400;

// expires defaults to 0, a value the cases below read, write back as 0 and keep in a session.
Cookie cookie(const QString& domain, const QString& name, const QString& value, std::int64_t expires = 0) {
    Cookie c;
    c.domain = domain;
    c.name = name;
    c.value = value;
    c.expires = expires;
    return c;
}

TEST(CookieFile, ReadsTheLinesThatBrowsersCurlAndWgetWrite) {
    const struct {
        const char* line;
        const char* domain;
        const char* path;
        bool secure, httpOnly;
        std::int64_t expires;
        const char* name;
        const char* value;
    } cases[] = {
        {".google.com\tTRUE\t/\tFALSE\t1900000000\tNID\tabc=1", ".google.com", "/", false, false, 1900000000, "NID",
         "abc=1"},
        // The subdomains flag without the dot (some exporters) means the same as the dot.
        {"google.com\tTRUE\t/maps\tTRUE\t0\tA\tb", ".google.com", "/maps", true, false, 0, "A", "b"},
        {"khm1.google.com\tFALSE\t/\tFALSE\t0\tA\tb", "khm1.google.com", "/", false, false, 0, "A", "b"},
        {"#HttpOnly_.google.com\tTRUE\t/\tTRUE\t1900000000\tSID\tx", ".google.com", "/", true, true, 1900000000, "SID",
         "x"},
        {".google.com\ttrue\t/\tfalse\t1900000000.75\tF\t", ".google.com", "/", false, false, 1900000000, "F", ""},
        {".google.com\tTRUE\t/\tFALSE\t0\tE", ".google.com", "/", false, false, 0, "E", ""},  // no tab before ""
        // "Never", as exporters write it: clamped to the latest expiry, which the writer writes too.
        {".g.com\tTRUE\t/\tFALSE\t1e30\tN\tv", ".g.com", "/", false, false, latestExpiry, "N", "v"},
        {".g.com\tTRUE\t/\tFALSE\t99999999999999999999\tN\tv", ".g.com", "/", false, false, latestExpiry, "N", "v"},
        {".g.com\tTRUE\t/\tFALSE\tinf\tN\tv", ".g.com", "/", false, false, latestExpiry, "N", "v"},
        {".g.com\tTRUE\t/\tFALSE\tnan\tN\tv", nullptr, nullptr, false, false, 0, nullptr, nullptr},
        {".g.com\tTRUE\t/\tFALSE\t-1\tN\tv", nullptr, nullptr, false, false, 0, nullptr, nullptr},
        {".google.com\tTRUE\t/\tFALSE\t0\tV\ta b\tc", nullptr, nullptr, false, false, 0, nullptr, nullptr},
        {".google.com TRUE / FALSE 0 N v", nullptr, nullptr, false, false, 0, nullptr, nullptr},
        {".google.com\tYES\t/\tFALSE\t0\tN\tv", nullptr, nullptr, false, false, 0, nullptr, nullptr},
        {".google.com\tTRUE\t/\tFALSE\tsoon\tN\tv", nullptr, nullptr, false, false, 0, nullptr, nullptr},
        {".google.com\tTRUE\t/\tFALSE\t0\t\tv", nullptr, nullptr, false, false, 0, nullptr, nullptr},
    };
    // A case with a null domain must be refused with a non-empty problem. Every other case has all
    // its fields compared, and the line that cookieLine writes for it must read back as an equal
    // cookie, so writer and reader agree.
    for (const auto& c : cases) {
        QString problem;
        const auto read = readCookieLine(QString::fromUtf8(c.line), &problem);
        if (!c.domain) {
            EXPECT_FALSE(read) << c.line;
            EXPECT_FALSE(problem.isEmpty()) << c.line;
            continue;
        }
        ASSERT_TRUE(read) << c.line << ": " << problem.toStdString();
        EXPECT_EQ(read->domain, c.domain);
        EXPECT_EQ(read->path, c.path);
        EXPECT_EQ(read->secure, c.secure) << c.line;
        EXPECT_EQ(read->httpOnly, c.httpOnly) << c.line;
        EXPECT_EQ(read->expires, c.expires) << c.line;
        EXPECT_EQ(read->name, c.name);
        EXPECT_EQ(read->value, c.value);
        // What is written reads back as the same cookie.
        EXPECT_EQ(readCookieLine(cookieLine(*read)), read) << cookieLine(*read).toStdString();
    }
}

TEST(CookieFile, AControlCharacterInAFieldRefusesTheLine) {
    // curl would send the value cut at it.
    for (const QString& line : {QStringLiteral(".g.com\tTRUE\t/\tFALSE\t0\tNUL\ta") + QChar(0) + "b",
                                QStringLiteral(".g.com\tTRUE\t/\tFALSE\t0\tN\x01\tv")}) {
        // One line has a NUL inside the value, the other U+0001 inside the name; both must give
        // the same problem text.
        QString problem;
        EXPECT_FALSE(readCookieLine(line, &problem));
        EXPECT_EQ(problem, "a field holds a control character");
    }
}

TEST(CookieFile, NeverWritesALineItsReaderRefuses) {
    // far's expiry lies beyond latestExpiry and is clamped down to it. past's is below zero and
    // becomes 0, since the reader refuses a negative expiry such as -1.
    Cookie far = cookie(".g.com", "far", "1", std::numeric_limits<std::int64_t>::max());
    Cookie past = cookie(".g.com", "past", "1", std::numeric_limits<std::int64_t>::min());
    Cookie cr = cookie(".g.com", "cr", "a\rb");
    Cookie tab = cookie(".g.com", "t\tab", "1");
    Cookie nameless = cookie(".g.com", "", "1");
    EXPECT_EQ(writableCookie(far)->expires, latestExpiry);
    EXPECT_EQ(writableCookie(past)->expires, 0);
    // A carriage return in the value, a tab in the name and an empty name cannot make a line the
    // reader accepts, so writableCookie refuses all three.
    for (const Cookie& c : {cr, tab, nameless}) EXPECT_FALSE(writableCookie(c)) << c.name.toStdString();

    // A session holds only what its file can hold, so its file reads back whole.
    QTemporaryDir dir;
    WebSession session(dir.filePath("cookies.txt"));
    // Of the five cookies only far and past stay. The file therefore reads back with badLine 0,
    // meaning no bad line, and holds exactly the session's cookies.
    session.set({far, past, cr, tab, nameless});
    ASSERT_EQ(session.cookies().size(), 2u);
    QFile written(dir.filePath("cookies.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const CookieText back = readCookieText(written.readAll());
    EXPECT_EQ(back.badLine, 0) << back.problem.toStdString();
    EXPECT_EQ(back.cookies, session.cookies());
}

TEST(CookieFile, ReadsTheLineEndsOfEverySystem) {
    const QByteArray lines[] = {".a.com\tTRUE\t/\tFALSE\t0\tone\t1", "bad", ".b.com\tTRUE\t/\tFALSE\t0\ttwo\t2"};
    for (const QByteArray end : {"\r\n", "\n", "\r"}) {
        const CookieText text =
            readCookieText("# Netscape HTTP Cookie File" + end + lines[0] + end + end + lines[1] + end + lines[2]);
        ASSERT_EQ(text.cookies.size(), 2u) << end.toHex().toStdString();
        EXPECT_EQ(text.cookies[1].value, "2");
        EXPECT_EQ(text.badLine, 4) << end.toHex().toStdString();
    }
}

TEST(CookieFile, BelongsToASiteWhenTheSiteOrItsHostWouldHaveIt) {
    const QStringList sites{"google.com", "maps.herold.at"};
    const struct {
        const char* domain;
        bool kept;
    } cases[] = {
        {".google.com", true},
        {"google.com", true},
        {"khm1.google.com", true},
        {".WWW.Google.COM", true},
        {".herold.at", true},
        {"maps.herold.at", true},
        {"x.maps.herold.at", true},
        {"www.herold.at", false},
        {".at", false},
        {"at", false},
        {"notgoogle.com", false},
        {"google.com.evil.test", false},
        {".bank.example", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(cookieOfSites(cookie(c.domain, "n", "v"), sites), c.kept) << c.domain;
}

TEST(CookieFile, SkipsCommentsAndBlankLinesAndNamesTheFirstBadLine) {
    const CookieText text = readCookieText(
        "# Netscape HTTP Cookie File\r\n"
        "# https://curl.se/docs/http-cookies.html\r\n"
        "\r\n"
        ".a.com\tTRUE\t/\tFALSE\t0\tone\t1\r\n"
        "not a cookie\n"
        "#HttpOnly_b.com\tFALSE\t/\tFALSE\t0\ttwo\t2\n"
        "also not one\n");
    ASSERT_EQ(text.cookies.size(), 2u);
    EXPECT_EQ(text.cookies[0].name, "one");
    EXPECT_EQ(text.cookies[1].domain, "b.com");
    EXPECT_TRUE(text.cookies[1].httpOnly);
    EXPECT_EQ(text.badLine, 5);
    EXPECT_FALSE(text.problem.isEmpty());
}

// Each test gets its own temporary directory, removed together with the fixture, and a path for
// cookies.txt inside it that does not exist yet.
struct SessionFile : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath("cookies.txt");
};

TEST_F(SessionFile, KeepsOneCookiePerSlotAndCountsOnlyRealChanges) {
    // Without a file this session keeps its cookies in memory only.
    WebSession session;
    // Same name, different domains: two slots, so both cookies are kept.
    EXPECT_TRUE(session.set({cookie(".a.com", "n", "1"), cookie("x.a.com", "n", "2")}));
    const auto first = session.generation();
    EXPECT_FALSE(session.set({cookie(".a.com", "n", "1")}));  // the same again
    EXPECT_EQ(session.generation(), first);
    EXPECT_TRUE(session.set({cookie(".A.com", "n", "3")}));  // domains compare without letter case
    ASSERT_EQ(session.cookies().size(), 2u);
    EXPECT_EQ(session.cookies()[0].value, "3");
    // An expired cookie does not go in; it removes the stored cookie of the same slot, leaving
    // only x.a.com.
    EXPECT_TRUE(session.set({cookie(".a.com", "n", "", earlier)}));  // an expired cookie deletes
    ASSERT_EQ(session.cookies().size(), 1u);
    EXPECT_EQ(session.cookies()[0].domain, "x.a.com");
    // remove finds the cookie by its slot whatever the value. A second call finds nothing and
    // returns false.
    EXPECT_TRUE(session.remove(cookie("x.a.com", "n", "whatever")));
    EXPECT_FALSE(session.remove(cookie("x.a.com", "n", "whatever")));
    EXPECT_TRUE(session.cookies().empty());
    EXPECT_GT(session.generation(), first);
    EXPECT_TRUE(session.userAgent().startsWith("Mozilla/5.0 ("));
}

TEST_F(SessionFile, LastsFromOneSessionToTheNextReadableOnlyByTheUser) {
    {
        // Creating a session writes nothing; the file appears only with the first change.
        WebSession session(file);
        EXPECT_FALSE(QFile::exists(file));  // nothing to keep yet
        session.set({cookie(".google.com", "NID", "a b;c", later), cookie("khm1.google.com", "S", "1")});
        EXPECT_TRUE(session.saved());
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.startsWith("# Netscape HTTP Cookie File\r\n"));
    EXPECT_TRUE(text.contains(".google.com\tTRUE\t/\tFALSE\t" + QByteArray::number(later) + "\tNID\ta b;c\r\n"));
#ifndef _WIN32
    // Qt's ReadUser and WriteUser bits describe the current user's access, so they are masked out;
    // what remains must be read and write for the owner only.
    EXPECT_EQ(written.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
#endif
    // No file with the .new suffix may be left next to the saved one.
    EXPECT_FALSE(QFile::exists(file + ".new"));

    WebSession next(file);
    ASSERT_EQ(next.cookies().size(), 2u);
    EXPECT_EQ(next.cookies()[0], cookie(".google.com", "NID", "a b;c", later));
    EXPECT_EQ(next.cookies()[1], cookie("khm1.google.com", "S", "1"));
    // The cookies loaded at construction leave generation at 0.
    EXPECT_EQ(next.generation(), 0u);  // reading the file is no change
}

TEST_F(SessionFile, DropsExpiredCookiesAndSpoiltLinesOfItsOwnFile) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // An expired cookie, a line that is no cookie, and a valid one, with no header line at all.
    out.write(".a.com\tTRUE\t/\tFALSE\t" + QByteArray::number(earlier) + "\told\tx\n" + "spoilt by hand\n" +
              ".a.com\tTRUE\t/\tFALSE\t" + QByteArray::number(later) + "\tnew\ty\n");
    out.close();
    WebSession session(file);
    // A session's own file loses its bad and expired lines, and the file is still read; a user's
    // file given to read() is refused whole instead.
    ASSERT_EQ(session.cookies().size(), 1u);
    EXPECT_EQ(session.cookies()[0].name, "new");
}

TEST_F(SessionFile, ReadsAUsersCookieFileIntoTheSessionOrSaysWhatIsWrong) {
    WebSession session(file);
    const QString exported = dir.filePath("exported.txt");
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("# Netscape HTTP Cookie File\n.google.com\tTRUE\t/\tFALSE\t0\tEXEMPT\tyes\n");
    out.close();
    // nullopt means success, and the cookies read are saved at once, as the next line checks
    // through a fresh session on the same file.
    EXPECT_EQ(session.read(exported), std::nullopt);
    ASSERT_EQ(session.cookies().size(), 1u);
    EXPECT_EQ(WebSession(file).cookies(), session.cookies());  // and saved for the next session

    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write(".google.com\tTRUE\t/\tFALSE\t0\tWRONG\n.google.com TRUE\n");
    out.close();
    EXPECT_EQ(session.read(exported),
              exported + ", line 4: not a cookie: 7 fields separated by tabs expected, found 1");
    EXPECT_EQ(session.cookies().size(), 1u);  // a file with a bad line gives nothing
    // value_or("") turns an unexpected success into a failed check instead of a crash.
    EXPECT_TRUE(session.read(dir.filePath("missing.txt")).value_or("").contains("missing.txt: cannot be opened"));
}

TEST_F(SessionFile, KeepsOnlyTheCookiesOfItsSitesAndCountsTheOthers) {
    QFile own(file);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(".bank.example\tTRUE\t/\tTRUE\t0\tSESSION\tsecret\n.google.com\tTRUE\t/\tFALSE\t0\tNID\t1\n");
    own.close();
    // Only google.com is a site of this session, so the cookie for .bank.example in its own file
    // is left out at construction.
    WebSession session(file, {"google.com"});
    ASSERT_EQ(session.cookies().size(), 1u);  // the session's own file is filtered as well
    EXPECT_EQ(session.cookies()[0].name, "NID");

    const QString exported = dir.filePath("exported.txt");
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("# Netscape HTTP Cookie File\n");
    for (int i = 0; i < 500; ++i)
        out.write(QByteArray(".site") + QByteArray::number(i) + ".example\tTRUE\t/\tFALSE\t0\ts\tv\n");
    out.write(".google.com\tTRUE\t/\tFALSE\t0\tGOOGLE_ABUSE_EXEMPTION\tyes\n");
    out.close();
    // Starting from -1 shows that read() really set the count.
    int ignored = -1;
    EXPECT_EQ(session.read(exported, &ignored), std::nullopt);
    EXPECT_EQ(ignored, 500);
    EXPECT_EQ(session.cookies().size(), 2u);
    // A transfer's cookie of a host reached by a redirect stays out too.
    EXPECT_FALSE(session.set({cookie("evil.test", "foreign", "1")}));
    EXPECT_EQ(WebSession(file).cookies().size(), 2u);
}

TEST_F(SessionFile, AFailedSaveIsWarnedOnceWithTheFileAndTheReason) {
    WebSession session(file);
    // A directory with a child standing at the file's path makes every save fail until it is
    // removed.
    ASSERT_TRUE(QDir().mkpath(file + "/in-the-way"));  // the session's file cannot be replaced
    session.set({cookie(".google.com", "a", "1")});
    EXPECT_FALSE(session.saved());
    const auto warning = session.takeSaveWarning();
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->startsWith("The session could not be saved: " + QDir::toNativeSeparators(file) + ": "))
        << warning->toStdString();
    // The second failed save gives no further warning.
    session.set({cookie(".google.com", "b", "1")});
    EXPECT_EQ(session.takeSaveWarning(), std::nullopt);  // once, not at every cookie

    // Once the directory is gone, the next change saves all three cookies the session held in the
    // meantime.
    ASSERT_TRUE(QDir(file).removeRecursively());
    session.set({cookie(".google.com", "c", "1")});
    EXPECT_TRUE(session.saved());
    EXPECT_EQ(session.takeSaveWarning(), std::nullopt);
    EXPECT_EQ(WebSession(file).cookies().size(), 3u);  // the cookies stayed in the session meanwhile
    // Only cookies.txt is left, hidden files included, so the saves left no temporary files
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cookies.txt"});
}

}  // namespace
}  // namespace ts
