// The converter's command line: arguments separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arguments start with one empty string and each NUL begins a new one: empty input gives one
    // empty argument, and "a\0\0b" gives "a", "", "b".
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    const auto parsed = imageconv::parseOptions(arguments);
    if (const auto* options = std::get_if<imageconv::ConvertOptions>(&parsed)) {
        if (options->bright && (*options->bright < -255 || *options->bright > 255)) std::abort();
        if (options->sharpen && (*options->sharpen < 1 || *options->sharpen > 99)) std::abort();
        if (options->resize) {
            // At edge lengths 1, 2047 and 65536, both resize edges must still give at least one
            // pixel.
            for (int edge : {1, 2047, 65536}) {
                if (options->resize->first.of(edge) < 1 || options->resize->second.of(edge) < 1) std::abort();
            }
        }
    } else if (std::get<std::string>(parsed).empty()) {
        std::abort();  // a refusal says why
    }
    return 0;
}
