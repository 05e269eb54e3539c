#include "core/scenery/control_files.h"

#include <QFile>
#include <QImageReader>
#include <cmath>
#include <filesystem>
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

// The lines in the control files' code page; a line it cannot hold fails the run, where a lenient
// encoder would give the compiler another path.
void writeLines(TextFile& file, const QStringList& lines, const CodePage& codePage) {
    for (const QString& line : lines) {
        const std::optional<QByteArray> bytes = codePage.encode(line);
        if (!bytes) {
            throw BuildFailure{
                QStringLiteral("The control files' code page (%1) cannot hold the line %2").arg(codePage.name, line)};
        }
        file.bytes(*bytes);
    }
}

void writeControlFile(const Paths& paths, const BuildBlock& block, const ControlBlock& control,
                      const CodePage& codePage) {
    TextFile file(paths.tempFile(block.infname()), QStringLiteral("control file"), TextFile::Encoding::codePage);
    writeLines(file, controlHead(control), codePage);
    writeLines(file, controlTail(control), codePage);
    file.close();
}

// The control file of an ordinary or blended block: the bitmap beside it with `mask`, the corner
// shifted north by the run's deltaLatPixel pixels. The adjust step belongs to writing this file:
// the converter adjusts the bitmap first, so that a failed adjust leaves no control file for the
// block (a border block's bitmap is never adjusted, so its writer runs no converter).
void adjustAndWriteControl(const RunInputs& in, ProcessRunner& runner, const Paths& paths, const BuildBlock& block,
                           const BlockGeometry& geometry, ControlKind kind, const MaskSource& mask,
                           const std::optional<MaskSource>& water, const CodePage& codePage,
                           const PictureStep& pictures) {
    ControlBlock control;
    control.kind = kind;
    control.bmpname = block.bmpname();
    control.geometry = geometry;
    if (in.deltaLatPixel > 0) control.geometry.corner.lat += in.deltaLatPixel * std::abs(geometry.ydim);
    control.mask = mask;
    control.water = water;
    control.destDir = destDir(paths);
    control.destBaseFileName = block.destBaseFileName();
    control.zoom = block.zoom;
    control.compression = in.compression;
    runconverter(runner, adjustCommand(paths, block.bmpname()), QStringLiteral("adjust"),
                 paths.tempFile(block.bmpname()), block.pixels());
    if (pictures) control.pictures = pictures();
    writeControlFile(paths, block, control, codePage);
}

}  // namespace

void checkControlPaths(const Paths& paths, const CodePage& codePage) {
    for (const QString& path : {destDir(paths), paths.sourceDir()}) {
        if (!codePage.encode(path)) {
            throw BuildFailure{
                QStringLiteral("The control files' code page (%1) cannot hold the path %2").arg(codePage.name, path)};
        }
    }
}

void writeblockinf(const RunInputs& in, const QString& basedir, ProcessRunner& runner, const BuildBlock& block,
                   const BlockGeometry& geometry, const BuildForm& form, const std::optional<MaskSource>& water,
                   const PictureStep& pictures) {
    const Paths paths(basedir, form.separator);
    const QString maskName = block.stem() + QStringLiteral(".tif");
    const QString maskCopy = paths.tempFile(maskName);
    copyGeneralMask(paths, maskCopy);
    adjustAndWriteControl(in, runner, paths, block, geometry, in.maskMode ? ControlKind::masked : ControlKind::single,
                          maskSource(QStringLiteral("."), maskName, maskCopy, generalMaskEdge), water, form.control,
                          pictures);
}

void writeareainf(const RunInputs& in, const QString& basedir, ProcessRunner& runner, const BuildBlock& block,
                  const BlockGeometry& geometry, const QString& maskfile, const BuildForm& form,
                  const std::optional<MaskSource>& water, const PictureStep& pictures) {
    const Paths paths(basedir, form.separator);
    adjustAndWriteControl(in, runner, paths, block, geometry, ControlKind::masked,
                          maskSource(QStringLiteral("."), maskfile, paths.tempFile(maskfile), blendMaskEdge), water,
                          form.control, pictures);
}

void writeborderinf(const RunInputs& in, const QString& basedir, const BuildBlock& block, const BlockGeometry& geometry,
                    const QString& maskfile, const BuildForm& form, const std::optional<MaskSource>& water,
                    const PictureStep& pictures) {
    const Paths paths(basedir, form.separator);
    ControlBlock control;
    control.kind = ControlKind::border;
    control.bmpname = block.bmpname();
    control.geometry = geometry;
    control.mask = maskSource(paths.sourceDir(), maskfile, paths.sourceFile(maskfile), sideMaskEdge);
    control.water = water;
    control.destDir = destDir(paths);
    control.destBaseFileName = block.destBaseFileName();
    control.zoom = block.zoom;
    control.compression = in.compression;
    if (pictures) control.pictures = pictures();
    writeControlFile(paths, block, control, form.control);
}

}  // namespace ts
