/*
 * Writes the control file of an ordinary block in two halves around the image converter. The
 * general mask is copied beside the bitmap under the block's stem, and the head is written. The
 * converter then adjusts the bitmap while this waits, and the tail is written and the file closed.
 * A single or masked layout is chosen by the host's mask mode.
 */
#include "core/scenery/block_inf.h"

#include <QFile>
#include <cmath>

#include "core/app/paths.h"
#include "core/platform/converter_commands.h"
#include "core/scenery/block_names.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/control_lines.h"
#include "core/scenery/text_file.h"

namespace ts {

namespace {

// The block's copy of the general mask, replacing an older copy.
void copyGeneralMask(const Paths& paths, const QString& target) {
    const QString source = paths.sourceFile(QStringLiteral("maske.tif"));
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    QFile mask(source);
    if (!mask.copy(target)) {
        throw BuildFailure{QStringLiteral("Cannot copy the mask %1 to %2: %3").arg(source, target, mask.errorString())};
    }
}

}  // namespace

void writeblockinf(JobState& state, const Host& host, ProcessRunner& runner, std::int32_t blockx, std::int32_t blocky) {
    const Paths paths(state.basedir);
    const QString stem = blockStem(state.zoom, state.blockno);
    copyGeneralMask(paths, paths.tempFile(stem + QStringLiteral(".tif")));

    state.infname = stem + QStringLiteral(".inf");
    TextFile file(paths.tempFile(state.infname), QStringLiteral("control file"), TextFile::Encoding::codePage);

    // The shift comes before the head is written, so the head carries the moved latitude:
    // deltalatpixel 0.0001 with ydim -2048 adds 0.2048. A delta of zero or less leaves lat as it
    // is.
    if (state.deltalatpixel > 0) state.lat += state.deltalatpixel * std::abs(state.ydim);

    const ControlKind kind = host.maskmodus() ? ControlKind::masked : ControlKind::single;
    file.lines(controlHead(state, kind, stem + QStringLiteral(".tif")));

    // The converter's failure to start is reported by the runner; the control file is completed.
    const ProgramCall adjust = adjustCommand(paths, state.bmpname);
    runner.runwait(adjust.program, adjust.arguments);

    file.lines(controlTail(state, kind, blockx, blocky));
    file.close();
}

}  // namespace ts
