// The Netscape cookie file reader: the user's browser export and the session's own file.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/platform/cookie_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ts::CookieText text = ts::readCookieText(content);
    if ((text.badLine == 0) != text.problem.isEmpty()) std::abort();  // a bad line names its problem
    for (const ts::Cookie& cookie : text.cookies) {
        if (cookie.expires < 0 || cookie.expires > ts::latestExpiry) std::abort();
        // What was read is written as a line that reads back as the same cookie.
        if (ts::readCookieLine(ts::cookieLine(cookie)) != cookie) std::abort();
    }
    // The file the session writes reads back whole.
    const ts::CookieText back = ts::readCookieText(ts::cookieText(text.cookies));
    if (back.badLine != 0 || back.cookies != text.cookies) std::abort();
    return 0;
}
