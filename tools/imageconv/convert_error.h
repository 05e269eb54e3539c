#pragma once

#include <stdexcept>
#include <string>

namespace imageconv {

// A failure that ends the conversion; its text is the one line the user sees.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace imageconv
