/*
 * Runs one conversion: it checks that the output extension names a known format before reading
 * anything, loads the input, resizes if asked, applies brightness and sharpening, and saves in the
 * format the output path names. When a real resize happens, the brightness is applied inside it,
 * so the later adjust step gets zero. Running out of memory anywhere in this chain becomes a
 * single ConvertError, so the caller always sees one message line.
 */
#include "convert.h"

#include <cstdint>
#include <new>
#include <string>

#include "adjust.h"
#include "convert_error.h"
#include "file_io.h"
#include "image_file.h"
#include "parallel_bands.h"
#include "resize.h"

namespace imageconv {

void convert(const ConvertOptions& options, OtherFormatsSource others) {
    const auto output = pathFromUtf8(options.output);
    const auto format = formatForPath(output);
    if (!format)
        throw ConvertError("cannot write " + options.output +
                           ": unknown format (use .bmp, .jpg, .jpeg, .tif or .tiff)");
    try {
        Image image = loadImage(pathFromUtf8(options.input), others);
        const int threads = workerCount();
        int brightness = options.bright.value_or(0);
        if (options.resize) {
            // Edge::of turns a percentage into pixels. For example, 50p of a 1000-pixel-wide input
            // gives 500.
            const int width = options.resize->first.of(image.width);
            const int height = options.resize->second.of(image.height);
            // A bitmap file holds at most 4 GiB; refuse a larger result before allocating it.
            if (std::uint64_t(bmpRowSize(width)) * std::uint64_t(height) + bmpHeaderSize > UINT32_MAX)
                throw ConvertError("cannot resize " + options.input + " to " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels: too large");
            // A resize to the input's own size is skipped, so the brightness stays unused until
            // adjust.
            if (width != image.width || height != image.height) {
                image = resize(image, width, height, options.resample ? Filter::lanczos3 : Filter::nearest, brightness,
                               threads);
                brightness = 0;  // done on the way out of the resize
            }
        }
        // Runs even when nothing was asked for; sharpen is 0 when /sharpen was not given.
        adjust(image, brightness, options.sharpen.value_or(0), threads);
        saveImage(image, output, *format, others);
    } catch (const std::bad_alloc&) {
        // Only allocation failures are turned into a message here; a ConvertError from loading or
        // saving passes through unchanged.
        throw ConvertError("not enough memory to convert " + options.input);
    }
}

}  // namespace imageconv
