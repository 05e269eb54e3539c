// What a tile service answered: the judge of its first bytes and the check that a JPEG is a whole tile.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "core/tiles/answer_kind.h"
#include "core/tiles/jpeg_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ts::AnswerKind kind = ts::judgeanswer(content);
    // The download decodes every JPEG answer that declares a tile's size.
    if (kind == ts::AnswerKind::jpeg) ts::jpegTile(content);
    return 0;
}
