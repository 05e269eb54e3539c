/*
 * Checks whether a JPEG answer is a whole 256 x 256 tile. endsWithEndMarker first skips trailing
 * padding and looks for the FF D9 end marker. decode then reads the header from memory with
 * libjpeg, rejects other sizes before decoding any pixels, and reads every scanline into one
 * reused row buffer. A fatal libjpeg error jumps back into decode, which destroys the decompressor
 * and reports the answer as broken, and any warning the decoder counts also makes it broken.
 */
#include "core/tiles/jpeg_check.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace ts {

namespace {

constexpr uchar markerStart = 0xFF;
constexpr uchar endOfImage = 0xD9;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

// Stands in for libjpeg's fatal error exit and jumps back to the setjmp in decode.
[[noreturn]] void escapeOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void ignoreMessage(j_common_ptr) {}

// Everything libjpeg touches lives here, so that the jump back from an error skips no destructor;
// `row` is made big enough before the decoding starts.
PictureCheck decode(const QByteArray& content, std::vector<JSAMPLE>& row) {
    PictureCheck check;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = escapeOnError;
    errors.base.output_message = ignoreMessage;
    // setjmp is nonzero only after escapeOnError jumped here, and then the answer counts as
    // broken.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        check.kind = PictureCheck::Kind::broken;
        return check;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(content.constData()),
                 static_cast<unsigned long>(content.size()));
    // A header that does not read leaves kind at its default, broken.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return check;
    }
    check.size = QSize(int(info.image_width), int(info.image_height));
    if (check.size != QSize(tilePixels, tilePixels)) {
        jpeg_destroy_decompress(&info);
        check.kind = PictureCheck::Kind::wrongSize;
        return check;
    }
    jpeg_start_decompress(&info);
    // The row buffer must hold one output row: 256 pixels by up to 4 components is 1024 samples. A
    // wider row returns broken.
    if (row.size() < std::size_t(info.output_width) * std::size_t(info.output_components)) {
        jpeg_destroy_decompress(&info);
        return check;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW at = row.data();
        if (jpeg_read_scanlines(&info, &at, 1) != 1) break;
    }
    // A short read breaks the loop early, so the picture is whole only when all its rows arrived.
    const bool whole = info.output_scanline == info.output_height;
    if (whole) jpeg_finish_decompress(&info);
    // A cut or damaged scan decodes with grey or garbled rows and a warning.
    const bool clean = whole && errors.base.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    check.kind = clean ? PictureCheck::Kind::tile : PictureCheck::Kind::broken;
    return check;
}

}  // namespace

bool endsWithEndMarker(const QByteArray& content) {
    qsizetype end = content.size();
    // Trims trailing padding, so that "... FF D9 0D 0A" is judged by its FF D9.
    while (end > 0) {
        const auto byte = static_cast<uchar>(content[end - 1]);
        if (byte != 0x00 && byte != ' ' && byte != '\r' && byte != '\n' && byte != '\t') break;
        --end;
    }
    return end >= 4 && static_cast<uchar>(content[end - 2]) == markerStart &&
           static_cast<uchar>(content[end - 1]) == endOfImage;
}

PictureCheck jpegTile(const QByteArray& content) {
    if (!endsWithEndMarker(content)) return {};
    std::vector<JSAMPLE> row(std::size_t(tilePixels) * 4);  // the widest row of a tile: four components
    return decode(content, row);
}

}  // namespace ts
