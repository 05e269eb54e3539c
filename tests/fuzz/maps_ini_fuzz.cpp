// The maps.ini reader, line by line with its keyword rules.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/shell/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ts::JobState state;
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ts::Startup read = ts::readmapsini(state, content, QStringLiteral("maps.ini"));
    if (read.status == ts::Startup::Status::ok) {
        if (state.border < 0) std::abort();  // a negative width becomes 0
        if (read.window.maskmodus && read.window.randEnabled) std::abort();
    } else if (read.error.isEmpty()) {
        std::abort();  // a refusal names its reason
    }
    return 0;
}
