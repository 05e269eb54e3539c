#pragma once

#include <stdexcept>
#include <string>

namespace resample {

// A fault that stops the compilation of one control file; `what` names the section and key.
class CompileError : public std::runtime_error {
public:
    explicit CompileError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace resample
