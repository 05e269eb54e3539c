/*
 * Writes an edge-ring block's control file into the temp directory, in the control code page: the
 * head naming the side mask, then the tail placing the block.
 */
#include "core/scenery/border_inf.h"

#include "core/app/paths.h"
#include "core/scenery/block_names.h"
#include "core/scenery/control_lines.h"
#include "core/scenery/text_file.h"

namespace ts {

void writeborderinf(JobState& state, std::int32_t blockx, std::int32_t blocky, const QString& maskfile) {
    // Set from the same `blockno` stem as the block's bitmap.
    state.infname = blockStem(state.zoom, state.blockno) + QStringLiteral(".inf");
    TextFile file(Paths(state.basedir).tempFile(state.infname), QStringLiteral("control file"),
                  TextFile::Encoding::codePage);
    file.lines(controlHead(state, ControlKind::border, maskfile));
    file.lines(controlTail(state, ControlKind::border, blockx, blocky));
    file.close();
}

}  // namespace ts
