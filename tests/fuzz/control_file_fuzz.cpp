// The compiler stand-in's control-file reader and the check of the keys it needs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compile_error.h"
#include "compile_job.h"
#include "control_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto file = resample::ControlFile::parse(text, error);
    if (!file) {
        if (error.empty()) std::abort();  // a refusal says why
        return 0;
    }
    try {
        const resample::CompileJob job = resample::readCompileJob(*file);
        if (job.imagery.nrows <= 0 || job.imagery.ncols <= 0) std::abort();
    } catch (const resample::CompileError&) {
    }
    return 0;
}
