/*
 * Sorts a downloaded answer by its first two bytes, and otherwise by words in its upper-cased
 * text.
 */
#include "core/tiles/answer_kind.h"

namespace ts {

AnswerKind judgeanswer(const QByteArray& content) {
    // Two bytes or fewer become two blanks, which is judged tooShort.
    const QByteArray header = content.size() > 2 ? content.first(2) : QByteArray("  ");
    if (header == "\xFF\xD8") return AnswerKind::jpeg;
    if (header == "\x89\x50") return AnswerKind::png;
    if (header == "  ") return AnswerKind::tooShort;
    if (header == "GI") return AnswerKind::gif;
    const QByteArray text = content.toUpper();
    if (text.contains("NOT FOUND")) return AnswerKind::notFound;
    if (text.contains("VIRUS")) return AnswerKind::refusal;
    return AnswerKind::other;
}

}  // namespace ts
