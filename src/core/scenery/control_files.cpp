#include "core/scenery/control_files.h"

#include <QFile>
#include <QImageReader>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>

#include "core/app/paths.h"
#include "core/platform/native_path.h"
#include "core/scenery/blend_mask.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/control_lines.h"
#include "core/scenery/converter_commands.h"
#include "core/scenery/text_file.h"

namespace ts {

namespace {

// The shipped masks' edges, for a mask whose header cannot be read: the control file is written
// all the same, and the compiler reports the missing or broken mask.
constexpr int generalMaskEdge = 4096;
constexpr int sideMaskEdge = 512;

// A mask source with the mask's own columns and rows, read from the file's header.
MaskSource maskSource(const QString& dir, const QString& file, const QString& path, int shippedEdge) {
    const QSize size = QImageReader(path).size();
    if (size.isValid() && !size.isEmpty()) return {dir, file, size.width(), size.height()};
    return {dir, file, shippedEdge, shippedEdge};
}

// The block's copy of the general mask. It is copied under a scratch name first, so an older copy
// is replaced only by a complete new one.
void copyGeneralMask(const Paths& paths, const QString& target) {
    const QString source = paths.sourceFile(QStringLiteral("maske.tif"));
    const QString scratch = target + QStringLiteral(".part");
    QFile::remove(scratch);
    QFile mask(source);
    if (!mask.copy(scratch)) {
        throw BuildFailure{QStringLiteral("Cannot copy the mask %1 to %2: %3").arg(source, target, mask.errorString())};
    }
    std::error_code error;
    std::filesystem::rename(nativePath(scratch), nativePath(target), error);
    if (error) {
        QFile::remove(scratch);
        throw BuildFailure{
            QStringLiteral("Cannot replace the mask %1: %2").arg(target, QString::fromStdString(error.message()))};
    }
}

QString destDir(const Paths& paths) { return paths.bglCacheDir().chopped(1); }

void writeControlFile(const Paths& paths, const BuildBlock& block, const ControlBlock& control,
                      const std::function<void()>& betweenHeadAndTail = {}) {
    TextFile file(paths.tempFile(block.infname()), QStringLiteral("control file"), TextFile::Encoding::codePage);
    file.lines(controlHead(control));
    if (betweenHeadAndTail) betweenHeadAndTail();
    file.lines(controlTail(control));
    file.close();
}

}  // namespace

void writeblockinf(const JobState& state, Host& host, ProcessRunner& runner, const BuildBlock& block,
                   const BlockGeometry& geometry) {
    const Paths paths(state.basedir);
    const QString maskName = block.stem() + QStringLiteral(".tif");
    const QString maskCopy = paths.tempFile(maskName);
    copyGeneralMask(paths, maskCopy);

    ControlBlock control;
    control.kind = host.maskmodus() ? ControlKind::masked : ControlKind::single;
    control.bmpname = block.bmpname();
    control.geometry = geometry;
    if (state.deltalatpixel > 0) control.geometry.corner.lat += state.deltalatpixel * std::abs(geometry.ydim);
    control.mask = maskSource(QStringLiteral("."), maskName, maskCopy, generalMaskEdge);
    control.destDir = destDir(paths);
    control.destBaseFileName = block.destBaseFileName();
    control.zoom = block.zoom;
    control.compression = state.compression;

    // The control file stays open while the converter adjusts the bitmap; a converter that
    // cannot be started is reported, and the file is completed all the same.
    writeControlFile(paths, block, control, [&] { runconverter(runner, host, adjustCommand(paths, block.bmpname())); });
}

void writeareainf(const JobState& state, Host& host, ProcessRunner& runner, const BuildBlock& block,
                  const BlockGeometry& geometry, const QString& maskfile) {
    const Paths paths(state.basedir);
    ControlBlock control;
    control.kind = ControlKind::masked;
    control.bmpname = block.bmpname();
    control.geometry = geometry;
    if (state.deltalatpixel > 0) control.geometry.corner.lat += state.deltalatpixel * std::abs(geometry.ydim);
    control.mask = maskSource(QStringLiteral("."), maskfile, paths.tempFile(maskfile), blendMaskEdge);
    control.destDir = destDir(paths);
    control.destBaseFileName = block.destBaseFileName();
    control.zoom = block.zoom;
    control.compression = state.compression;
    writeControlFile(paths, block, control, [&] { runconverter(runner, host, adjustCommand(paths, block.bmpname())); });
}

void writeborderinf(const JobState& state, const BuildBlock& block, const BlockGeometry& geometry,
                    const QString& maskfile) {
    const Paths paths(state.basedir);
    ControlBlock control;
    control.kind = ControlKind::border;
    control.bmpname = block.bmpname();
    control.geometry = geometry;
    control.mask = maskSource(paths.sourceDir(), maskfile, paths.sourceFile(maskfile), sideMaskEdge);
    control.destDir = destDir(paths);
    control.destBaseFileName = block.destBaseFileName();
    control.zoom = block.zoom;
    control.compression = state.compression;
    writeControlFile(paths, block, control);
}

}  // namespace ts
