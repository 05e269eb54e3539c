#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/app/job_state.h"

namespace ts {

// The lines of the compiler's control files, each label with its own exact spacing; values are
// taken from the job state as the caller set them for the block.
enum class ControlKind {
    single,  // one bitmap source (writeblockinf, mask mode off)
    masked,  // the bitmap blended with the block's copy of the general mask (mask mode on)
    border,  // the bitmap blended with a side mask (edge ring, writeborderinf)
};

// Everything up to and including the DestDir line: lines 1 to 20 of a single-source file, 1 to
// 40 of a masked or border file. `maskSourceFile` is the second source's file name (masked and
// border kinds only).
QStringList controlHead(const JobState& state, ControlKind kind, const QString& maskSourceFile = QString());

// The lines after DestDir: the destination name of block (blockx, blocky), the file type, the
// compression and, for zoom 13 to 16, the level of detail.
QStringList controlTail(const JobState& state, ControlKind kind, std::int32_t blockx, std::int32_t blocky);

}  // namespace ts
