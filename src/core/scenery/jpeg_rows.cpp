/*
 * Decodes a JPEG file into blue-green-red rows with libjpeg. libjpeg's fatal errors become a false
 * return through setjmp and longjmp, so the process does not exit. decodeJpegRows reads the whole
 * file into memory and checks the start-of-image marker; decode does the libjpeg work and decides
 * whether the result counts.
 */
#include "core/scenery/jpeg_rows.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace ts {

namespace {

struct ErrorManager {
    // base must be the first member, so the error-manager pointer libjpeg holds can be cast back
    // to ErrorManager in escapeOnError.
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

[[noreturn]] void escapeOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// Messages are dropped, but libjpeg still counts warnings in num_warnings, which decode checks.
void ignoreMessage(j_common_ptr) {}

// Everything libjpeg touches lives here, so that the jump back from an error skips no destructor.
bool decode(const QByteArray& bytes, unsigned char* target, std::ptrdiff_t stride, int width, int height) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = escapeOnError;
    errors.base.output_message = ignoreMessage;
    // setjmp returns nonzero when escapeOnError jumps back; the decompress object is then torn
    // down here.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    // The size must match the caller's exactly. CMYK and any other colour space are refused.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || int(info.image_width) != width ||
        int(info.image_height) != height ||
        (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_GRAYSCALE &&
         info.jpeg_color_space != JCS_RGB)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // JCS_EXT_BGR is a libjpeg-turbo extension that writes blue, green, red bytes directly.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        // Rows land `stride` bytes apart, so target must hold `height` rows of at least 3 × width
        // bytes.
        JSAMPROW row = target + std::ptrdiff_t(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // A truncated file yields grey rows with a warning where Qt's reader fails: leave it to Qt.
    const bool clean = errors.base.num_warnings == 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return clean;
}

}  // namespace

bool decodeJpegRows(const QString& path, unsigned char* target, std::ptrdiff_t stride, int width, int height) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // 0xFF 0xD8 is the JPEG start-of-image marker. Files shorter than 4 bytes are refused before
    // libjpeg sees them.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return false;
    return decode(bytes, target, stride, width, height);
}

}  // namespace ts
