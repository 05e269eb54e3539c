#pragma once

// The reader and writer of pictures in formats other than 24-bit bitmaps (JPEG, TIFF, PNG, GIF,
// bitmaps of other depths), built on Qt's image readers and writers. A plain C interface, because
// the converter loads it as a module only when such a picture comes along: bitmap conversions, the
// ones the build runs, never pay for loading Qt.

#include <cstddef>

#if defined(_WIN32)
#define IMAGECONV_EXPORT __declspec(dllexport)
#else
#define IMAGECONV_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Gives the rows for a picture of width × height pixels (three bytes each, blue, green, red): the
// first byte of the top row, and in `stride` the distance from one row to the next below it.
// Returns nullptr when there is no memory for them.
typedef unsigned char* (*ImageconvRows)(void* context, int width, int height, std::ptrdiff_t* stride);

// Takes `size` bytes of the encoded picture; returns 0 when they could not be kept.
typedef int (*ImageconvWrite)(void* context, const void* data, std::size_t size);

// Decodes `size` bytes into rows given by `rows`. Returns nullptr, or the fault (valid until the next
// call).
typedef const char* (*ImageconvDecode)(const unsigned char* data, std::size_t size, ImageconvRows rows, void* context);

// Encodes a picture of blue, green, red rows as JPEG of the given quality (`jpeg` nonzero) or as
// TIFF, handing the bytes to `write`. Returns nullptr, or the fault.
typedef const char* (*ImageconvEncode)(const unsigned char* top, std::ptrdiff_t stride, int width, int height, int jpeg,
                                       int quality, ImageconvWrite write, void* context);

IMAGECONV_EXPORT const char* imageconv_decode(const unsigned char* data, std::size_t size, ImageconvRows rows,
                                              void* context);
IMAGECONV_EXPORT const char* imageconv_encode(const unsigned char* top, std::ptrdiff_t stride, int width, int height,
                                              int jpeg, int quality, ImageconvWrite write, void* context);
}
