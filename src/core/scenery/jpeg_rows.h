#pragma once

#include <QString>
#include <cstddef>

namespace ts {

// Decodes the JPEG file `path` with libjpeg-turbo straight into `width` x `height` pixels of blue,
// green, red rows (`stride` bytes apart from `target`), with the decoder's default settings: the
// same pixels Qt's JPEG reader gives, without its RGB32 step and copy. Returns false, with the
// rows in any state, for anything else (a missing file, another size, another format, a damaged
// or CMYK JPEG); the caller then takes the general reader. Safe to call from several threads.
bool decodeJpegRows(const QString& path, unsigned char* target, std::ptrdiff_t stride, int width, int height);

}  // namespace ts
