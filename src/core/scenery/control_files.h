#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/app/run_inputs.h"
#include "core/geo/block_geometry.h"
#include "core/platform/process_runner.h"
#include "core/scenery/block_names.h"
#include "core/scenery/build_form.h"
#include "core/scenery/control_lines.h"

namespace ts {

// The block's last step on its bitmap before the control file is written (after the adjust
// step): it finishes the bitmap and returns the block's pictures with their months, or none for
// the bitmap alone, all year. An empty step does nothing.
using PictureStep = std::function<std::vector<ImagerySource>()>;

// Writes temp/<stem>.inf, the control file of an ordinary block: copies the general mask beside
// the bitmap (in both modes; an older copy is replaced only by a complete new one), shifts the
// corner north by the run's deltaLatPixel pixels, writes a single-source file or, in the run's mask
// mode, a masked one, after the image converter has adjusted the bitmap in place. Compression,
// the shift and the mask mode are the run's, taken at its start. The program directory is
// `basedir`. Failures are thrown as BuildFailure. Each writer takes the block's land/water mask
// `water`, when water reaches the block, as a source of its own (control_lines.h), and runs the
// block's `pictures` step, whose pictures (seasons, night) become its imagery sources.
void writeblockinf(const RunInputs& in, const QString& basedir, ProcessRunner& runner, const BuildBlock& block,
                   const BlockGeometry& geometry, const BuildForm& form = BuildForm{},
                   const std::optional<MaskSource>& water = std::nullopt, const PictureStep& pictures = {});

// Writes temp/<stem>.inf for an edge block of a polygon run: as writeblockinf, but the bitmap is
// always blended with the block's own mask `maskfile` beside it (see blend_mask.h), whatever
// "Mask modus" says, and no general mask is copied.
void writeareainf(const RunInputs& in, const QString& basedir, ProcessRunner& runner, const BuildBlock& block,
                  const BlockGeometry& geometry, const QString& maskfile, const BuildForm& form = BuildForm{},
                  const std::optional<MaskSource>& water = std::nullopt, const PictureStep& pictures = {});

// Writes temp/<stem>.inf, the control file of an edge-ring block: the already enlarged bitmap
// blended with the side mask `maskfile` of the program's source directory. No latitude shift, no
// mask copy, no converter run. Failures are thrown as BuildFailure.
void writeborderinf(const RunInputs& in, const QString& basedir, const BuildBlock& block, const BlockGeometry& geometry,
                    const QString& maskfile, const BuildForm& form = BuildForm{},
                    const std::optional<MaskSource>& water = std::nullopt, const PictureStep& pictures = {});

// Throws the refusal, a BuildFailure naming the path and the code page, when the control files'
// code page cannot hold one of the paths they name (the BGL cache, the shipped masks' directory).
// Every other text of a control file is ASCII.
void checkControlPaths(const Paths& paths, const CodePage& codePage);

}  // namespace ts
