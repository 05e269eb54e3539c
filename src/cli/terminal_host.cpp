#include "cli/terminal_host.h"

#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace ts {

TerminalHost::TerminalHost(JobState& state) : state_(state), terminal_(isatty(fileno(stdin)) != 0) {}

QString TerminalHost::text(Field field) const {
    const auto it = texts_.find(field);
    return it == texts_.end() ? QString() : it->second;
}

void TerminalHost::setText(Field field, const QString& text) { texts_[field] = text; }

void TerminalHost::setFieldEnabled(Field field, bool enabled) { enabled_[field] = enabled; }

bool TerminalHost::fieldEnabled(Field field) const {
    const auto it = enabled_.find(field);
    return it == enabled_.end() || it->second;
}

void TerminalHost::message(const QString& text, const QString& title, MessageIcon) {
    lastMessage_ = text;
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

void TerminalHost::notice(const QString& text) { std::fprintf(stdout, "%s\n", qPrintable(text)); }

bool TerminalHost::showVerification(const QString& address) {
    if (!terminal_) {
        std::fprintf(stderr, "The tile service asks for a human check at %s\n", qPrintable(address));
        return false;
    }
    std::fprintf(stderr,
                 "The tile service asks for a human check. Open %s in a web browser, answer it, "
                 "then press Enter to continue the download.\n",
                 qPrintable(address));
    std::string line;
    std::getline(std::cin, line);
    state_.captchawait = false;
    return true;
}

}  // namespace ts
