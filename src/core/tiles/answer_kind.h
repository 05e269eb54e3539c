#pragma once

#include <QByteArray>

namespace ts {

// What a service answered, judged by the first two bytes of the downloaded file and, for text,
// by what it says.
enum class AnswerKind {
    jpeg,      // 0xFF 0xD8
    png,       // 0x89 0x50
    tooShort,  // two blanks, or 2 bytes or fewer
    gif,       // "GI"
    notFound,  // text containing "NOT FOUND" in any letter case
    refusal,   // text containing "VIRUS" (and not "NOT FOUND"): the service wants a human check
    other,     // anything else
};

AnswerKind judgeanswer(const QByteArray& content);

}  // namespace ts
