/*
 * Builds the image converter's command lines for enlarging and adjusting a block bitmap in place,
 * and runs such a command with checks on its outcome. runconverter separates a failed start, a
 * crash (exit code -1) and a nonzero status, then reads the bitmap's header to confirm its size.
 */
#include "core/scenery/converter_commands.h"

#include <QImageReader>

#include "core/scenery/build_failure.h"

namespace ts {

ProgramCall enlargeCommand(const Paths& paths, const QString& bmpname) {
    const QString bitmap = paths.tempFile(bmpname);
    // The bitmap is both the input and the /convert target, so the file is overwritten in place.
    return {paths.converter(),
            {bitmap, "/ini=" + paths.converterDir(), "/resize=(200p,200p)", "/resample", "/convert=" + bitmap}};
}

ProgramCall adjustCommand(const Paths& paths, const QString& bmpname) {
    const QString bitmap = paths.tempFile(bmpname);
    return {paths.converter(),
            {bitmap, "/ini=" + paths.converterDir(), "/bright=-5", "/sharpen=10", "/convert=" + bitmap}};
}

void runconverter(ProcessRunner& runner, const ProgramCall& call, const QString& step, const QString& bitmap,
                  int pixels) {
    // runwait blocks until the converter ends, so the size check below reads the finished file.
    const ProcessResult result = runner.runwait(call.program, call.arguments);
    if (!result.started) {
        throw BuildFailure{QStringLiteral("%1 %2: %3").arg(converterStartFailedText, call.program, result.error)};
    }
    const QString failed = QStringLiteral("The converter could not %1 the bitmap %2: ").arg(step, bitmap);
    if (result.exitCode == -1) throw BuildFailure{failed + QStringLiteral("%1 crashed").arg(call.program)};
    if (result.exitCode != 0) {
        throw BuildFailure{failed + QStringLiteral("%1 ended with status %2").arg(call.program).arg(result.exitCode)};
    }
    // QImageReader::size reads only the header; an unreadable or missing file gives an invalid
    // size.
    QImageReader reader(bitmap);
    const QSize size = reader.size();
    if (!size.isValid()) throw BuildFailure{failed + QStringLiteral("it left no bitmap: ") + reader.errorString()};
    // For example, an enlarge from 2048 expects 4096 x 4096, so a result of 2048 x 2048 is refused
    // here.
    if (size != QSize(pixels, pixels)) {
        throw BuildFailure{
            failed +
            QStringLiteral("it left %1 x %2 pixels, not %3 x %3").arg(size.width()).arg(size.height()).arg(pixels)};
    }
}

}  // namespace ts
