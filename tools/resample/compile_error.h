#pragma once

#include <QString>
#include <stdexcept>

namespace resample {

// A fault that stops the compilation of one control file; `what` names the section and key.
class CompileError : public std::runtime_error {
public:
    explicit CompileError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

}  // namespace resample
