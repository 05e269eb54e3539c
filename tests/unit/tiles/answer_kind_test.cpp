/*
 * Checks how judgeanswer classifies a downloaded body. Short bodies, and one that starts with two
 * blanks, are tooShort. Otherwise the first bytes choose JPEG, PNG or GIF even when the text after
 * them says otherwise, so "GI not found" is gif. Other bodies are searched without regard to case:
 * "not found" wins over "virus", "virus" alone is a refusal, and "not\nfound" split by a line
 * break is other.
 */
#include <gtest/gtest.h>

#include "core/tiles/answer_kind.h"

namespace ts {
namespace {

TEST(AnswerKind, IsJudgedByTheFirstTwoBytesThenByTheText) {
    const struct {
        QByteArray content;
        AnswerKind kind;
    } cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), AnswerKind::jpeg},
        {QByteArray("\xFF\xD8x"), AnswerKind::jpeg},  // three bytes: the first two are judged
        {QByteArray("\x89PNG\r\n"), AnswerKind::png},
        {QByteArray("  <html>virus</html>"), AnswerKind::tooShort},  // two blanks
        {QByteArray("\xFF\xD8"), AnswerKind::tooShort},              // 2 bytes or fewer
        {QByteArray("ok"), AnswerKind::tooShort},
        {QByteArray("G"), AnswerKind::tooShort},
        {QByteArray(), AnswerKind::tooShort},
        {QByteArray("GIF89a"), AnswerKind::gif},
        {QByteArray("GI not found"), AnswerKind::gif},
        {QByteArray("Tile not found"), AnswerKind::notFound},
        {QByteArray("<p>NoT FoUnD</p>"), AnswerKind::notFound},
        {QByteArray("<p>a virus may be sending queries</p>"), AnswerKind::refusal},
        {QByteArray("<p>ViRuS</p>"), AnswerKind::refusal},
        {QByteArray("virus... and the tile was not found"), AnswerKind::notFound},  // not found wins
        {QByteArray("<html>502 Bad Gateway</html>"), AnswerKind::other},
        {QByteArray("BM\x36\0\0\0", 6), AnswerKind::other},
        {QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), AnswerKind::other},
        {QByteArray("not\nfound"), AnswerKind::other},
    };
    for (const auto& c : cases) {
        // The body goes into the failure message so the failing row can be told apart.
        EXPECT_EQ(judgeanswer(c.content), c.kind) << c.content.toStdString();
    }
}

}  // namespace
}  // namespace ts
