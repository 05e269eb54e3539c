#include "core/scenery/converter_commands.h"

namespace ts {

ProgramCall enlargeCommand(const Paths& paths, const QString& bmpname) {
    const QString bitmap = paths.tempFile(bmpname);
    return {paths.converter(),
            {bitmap, "/ini=" + paths.converterDir(), "/resize=(200p,200p)", "/resample", "/convert=" + bitmap}};
}

ProgramCall adjustCommand(const Paths& paths, const QString& bmpname) {
    const QString bitmap = paths.tempFile(bmpname);
    return {paths.converter(),
            {bitmap, "/ini=" + paths.converterDir(), "/bright=-5", "/sharpen=10", "/convert=" + bitmap}};
}

void runconverter(ProcessRunner& runner, Host& host, const ProgramCall& call) {
    if (!runner.runwait(call.program, call.arguments).started) {
        host.message(converterStartFailedText, converterWarningTitle, MessageIcon::warning);
    }
}

}  // namespace ts
