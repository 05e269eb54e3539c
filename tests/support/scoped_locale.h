#pragma once

#include <QLocale>

namespace ts::test {

// Sets Qt's default locale for one test and restores the previous one when the test ends, also
// when an assertion returns early.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};

}  // namespace ts::test
