#include "cli/terminal_host.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "core/shell/window_handlers.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace ts {

namespace {

// Set by Ctrl-C while a download run works; the one value a signal handler may touch.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) {
    interrupted = 1;
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

// The handler for a run. Where the system allows, a read that the interrupt breaks is not
// restarted, so that Ctrl-C at the check's prompt ends the wait for Enter.
void catchInterrupt() {
#ifdef _WIN32
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGBREAK, onInterrupt);  // Ctrl-Break
#else
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    sigaction(SIGINT, &action, nullptr);
#endif
}

QString clock(std::int64_t seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace

TerminalHost::TerminalHost(JobState& state) : state_(state), terminal_(isatty(fileno(stdin)) != 0) {}

QString TerminalHost::text(Field field) const {
    const auto it = texts_.find(field);
    return it == texts_.end() ? QString() : it->second;
}

void TerminalHost::setText(Field field, const QString& text) {
    texts_[field] = text;
    if (field == Field::Text7 && runActive_) {
        // The steps done as the run shows them; the clean-up of a stopped run recounts the tiles.
        done_ = std::clamp<std::int64_t>(total_ - state_.tilesleft, 0, total_);
        drawProgress(false);
    }
}

void TerminalHost::setFieldEnabled(Field field, bool enabled) { enabled_[field] = enabled; }

bool TerminalHost::fieldEnabled(Field field) const {
    const auto it = enabled_.find(field);
    return it == enabled_.end() || it->second;
}

void TerminalHost::message(const QString& text, const QString& title, MessageIcon) {
    clearProgress();
    // The window's title names the program; the prefix does that here already.
    if (title == QLatin1String("TileScenery")) {
        std::fprintf(stderr, "tilescenery-cli: %s\n", qPrintable(text));
    } else {
        std::fprintf(stderr, "tilescenery-cli: %s: %s\n", qPrintable(title), qPrintable(text));
    }
}

void TerminalHost::notice(const QString& text) {
    clearProgress();
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

bool TerminalHost::commandEnabled(Command command) const {
    const auto it = commands_.find(command);
    return it != commands_.end() && it->second;
}

void TerminalHost::pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void TerminalHost::yield() {
    // A build asks for the interrupt itself, after the block in work.
    if (interrupted && !building_) {
        interrupted = 0;
        backgroundPressed(state_, *this);
    }
}

void TerminalHost::beginRun(std::int64_t total) {
    total_ = total;
    runActive_ = true;
    progressBar_ = isatty(fileno(stderr)) != 0;
    started_ = std::chrono::steady_clock::now();
    drawn_ = {};
    done_ = 0;
    interrupted = 0;
    catchInterrupt();
}

void TerminalHost::endRun() {
    std::signal(SIGINT, SIG_DFL);
#ifdef _WIN32
    std::signal(SIGBREAK, SIG_DFL);
#endif
    // The last state of the bar stays on the terminal as the run's summary.
    drawProgress(true);
    if (barShown_) std::fputc('\n', stderr);
    barShown_ = false;
    runActive_ = false;
}

void TerminalHost::beginBuild() {
    building_ = true;
    interrupted = 0;
    std::signal(SIGINT, onInterrupt);
}

void TerminalHost::endBuild() {
    std::signal(SIGINT, SIG_DFL);
    building_ = false;
    interrupted = 0;
}

bool TerminalHost::stopRequested() const { return interrupted != 0; }

void TerminalHost::drawProgress(bool force) {
    if (!progressBar_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - drawn_ < std::chrono::milliseconds(100)) return;
    drawn_ = now;
    const std::int64_t done = done_;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    const int width = 30;
    const int filled = total_ > 0 ? static_cast<int>(width * done / total_) : width;
    const QString bar = QString(filled, QChar('#')) + QString(width - filled, QChar('.'));
    const QString left = rate > 0 ? clock(static_cast<std::int64_t>((total_ - done) / rate)) : QStringLiteral("-:--");
    std::fprintf(stderr, "\r[%s] %lld/%lld tiles  %.1f tiles/s  %s left\033[K", qPrintable(bar),
                 static_cast<long long>(done), static_cast<long long>(total_), rate, qPrintable(left));
    std::fflush(stderr);
    barShown_ = true;
}

void TerminalHost::status(const QString& text) {
    if (text.isEmpty()) return;  // the line stays in the terminal's history
    clearProgress();
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void TerminalHost::clearProgress() {
    if (!barShown_) return;
    std::fputs("\r\033[K", stderr);
    barShown_ = false;
}

CheckAnswer TerminalHost::showVerification(const QString& address) {
    clearProgress();
    if (!terminal_) {
        std::fprintf(stderr,
                     "The tile service asks for a human check at %s\n"
                     "Answer it in a web browser, export the browser's cookies to a file and give it with --cookies.\n",
                     qPrintable(address));
        return CheckAnswer::unanswered;
    }
    const QString whereTo = handover_.cookiesFile.isEmpty()
                                ? QStringLiteral("into the session file\n     %1\n").arg(handover_.sessionFile)
                                : QStringLiteral("to\n     %1\n     or put them into the session file %2.\n")
                                      .arg(handover_.cookiesFile, handover_.sessionFile);
    std::fprintf(stderr,
                 "The tile service asks for a human check.\n"
                 "  1. Open this address in a web browser and answer the check there:\n"
                 "     %s\n"
                 "  2. Export the browser's cookies in the Netscape format (cookies.txt) %s"
                 "  3. Press Enter to continue the download, or Ctrl-D to stop it.\n",
                 qPrintable(address), qPrintable(whereTo));
    std::string line;
    interrupted = 0;
    if (!std::getline(std::cin, line)) {
        // The end of the input (Ctrl-D), or Ctrl-C, which breaks the read.
        std::cin.clear();
        std::clearerr(stdin);
        std::fprintf(stderr, interrupted ? "Stopped at the human check.\n" : "No answer to the human check.\n");
        interrupted = 0;
        return CheckAnswer::unanswered;
    }
    if (handover_.readCookies) {
        if (const auto problem = handover_.readCookies()) std::fprintf(stderr, "%s\n", qPrintable(*problem));
    }
    return CheckAnswer::continued;
}

}  // namespace ts
