#include "core/scenery/build_run.h"

#include <QImageReader>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "core/app/paths.h"
#include "core/platform/file_exists.h"
#include "core/platform/native_path.h"
#include "core/scenery/area_blocks.h"
#include "core/scenery/attribution_file.h"
#include "core/scenery/batch_file.h"
#include "core/scenery/block_canvas.h"
#include "core/scenery/build_block.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/build_strips.h"
#include "core/scenery/control_files.h"
#include "core/scenery/exclusion_kml.h"

namespace ts {

namespace {

void createDirectory(const QString& path) {
    std::error_code error;
    std::filesystem::create_directory(nativePath(path), error);
    if (error) {
        throw BuildFailure{
            QStringLiteral("Cannot create the directory %1: %2").arg(path, QString::fromStdString(error.message()))};
    }
}

// The blocks of one strip at its zoom, numbered on from `blockno`.
void stripBlocks(BuildContext& ctx, const TileStrip& strip, Side side, std::int16_t borderpass, std::int32_t& blockno) {
    std::vector<BuildBlock> blocks;
    for (const BlockPosition& p : blockPositions(strip))
        blocks.push_back({strip.zoom, p.x, p.y, blockno++, borderpass});
    buildblocks(ctx, blocks, strip, side);
}

// The blocks of one border strip; in the edge ring with the strip's side as borderpass.
void borderblocks(BuildContext& ctx, const BorderStrip& strip, bool edgeRing, std::int32_t& blockno) {
    const auto borderpass = edgeRing ? static_cast<std::int16_t>(strip.side) : std::int16_t{0};
    stripBlocks(ctx, strip.tiles, strip.side, borderpass, blockno);
}

// Every phase of the run (runPhases, with the build's rings): a section line and a fresh canvas,
// then the blocks of its strips, numbered on through the phases. The main area's side matters
// not; a frame or ring strip's side is its place among its four. The edge ring (ring == border)
// starts with its own section, and its blocks carry their side as borderpass.
void phasePasses(BuildContext& ctx, const RunInputs& in, const std::vector<RunPhase>& phases) {
    std::int32_t blockno = 0;
    for (const RunPhase& phase : phases) {
        ctx.batch.section(QStringLiteral("REM Zoom=%1").arg(phase.zoom));
        ctx.canvas.reset(256 * blockTiles(phase.zoom));
        if (phase.phase == StepPhase::mainArea) {
            stripBlocks(ctx, phase.strips.front(), Side::left, 0, blockno);
            continue;
        }
        for (std::size_t i = 0; i < phase.strips.size(); ++i) {
            const TileStrip& strip = phase.strips[i];
            const BorderStrip sided{frameSides[i % 4], strip};
            const bool edge = phase.phase == StepPhase::zoom13Ring && strip.ring == in.border;
            if (phase.phase == StepPhase::zoom13Ring) {
                if (edge && i % 4 == 0) ctx.batch.section(QStringLiteral("REM Rand"));
                ctx.batch.section(sideSection(sided.side));
            }
            borderblocks(ctx, sided, edge, blockno);
        }
    }
}

// Preparation from the cache directories to the batch file's first lines. A failure here is
// reported like one of the run itself.
void prepare(const RunInputs& in, const Paths& paths, const BuildForm& form, std::optional<BatchFile>& batch) {
    // The name becomes part of paths and batch lines: one that could leave the program directory
    // or break a line is refused before anything is written.
    if (!safeScenename(in.scenename)) {
        throw BuildFailure{QStringLiteral("The scenery name \"%1\" cannot be used for files").arg(in.scenename)};
    }
    // So are paths the code pages of the files cannot hold: every path of the batch lines starts
    // with the scenery folder or the BGL cache.
    checkBatchPath(form.batch, paths.sceneryDir(in.scenename));
    checkBatchPath(form.batch, paths.bglCacheDir());
    checkControlPaths(paths, form.control);
    if (!fileexists(paths.tilesDir(in.providerId()))) createDirectory(paths.tilesDir(in.providerId()));
    if (!fileexists(paths.bglCacheDir())) createDirectory(paths.bglCacheDir());
    if (!fileexists(paths.tempDir())) createDirectory(paths.tempDir());
    // The pictures the program directory ships, named before anything is painted (the converter
    // is named when it cannot be started).
    for (const char* shipped : {"weisz.jpg", "maske.tif", "globus.jpg"}) {
        const QString path = paths.sourceFile(QString::fromLatin1(shipped));
        if (!fileexists(path)) {
            throw BuildFailure{QStringLiteral("Cannot find %1: the program directory lacks a file it ships with (a "
                                              "program directory is a copy of the built dist folder; see the README)")
                                   .arg(path)};
        }
    }

    batch.emplace(paths.batchFile(in.scenename), form.batch);
    batch->changeDirectory();
    const QString base = paths.sceneryBase(in.scenename);
    if (fileexists(base)) {
        batch->clear(paths.sceneryDir(in.scenename));
    } else {
        createDirectory(base);
    }
    // The copy lines need the scenery folder, also below a base folder made by hand.
    if (!fileexists(paths.sceneryDir(in.scenename))) createDirectory(paths.sceneryDir(in.scenename));
}

void finish(const RunInputs& in, Host& host, const Paths& paths) {
    if (in.polygon) {
        exclusionkml(paths, in.scenename, in.rings);
    } else {
        exclusionkml(paths, in.scenename, in.area, in.border);
    }
    const QString globe = paths.sourceFile(QStringLiteral("globus.jpg"));
    QImageReader reader(globe);
    QImage picture;
    if (!reader.read(&picture)) {
        throw BuildFailure{QStringLiteral("Cannot load the picture %1: %2").arg(globe, reader.errorString())};
    }
    host.showPreview(picture);
    host.repaint();
    host.beep(800, 500);
}

}  // namespace

std::optional<BuildReport> buildrun(const QString& basedir, Host& host, ProcessRunner& runner, const RunInputs& in,
                                    const BlockProgress& progress, const BuildForm& form) {
    const Paths paths(basedir, form.separator);
    QString message;  // the "Break" message of a run that does not complete
    try {
        std::optional<BatchFile> batch;
        prepare(in, paths, form, batch);
        BlockCanvas canvas;
        BuildContext ctx{in,
                         basedir,
                         host,
                         runner,
                         paths,
                         in.scenename,
                         *batch,
                         canvas,
                         progress,
                         form,
                         TileCache(paths, in.providerId())};
        const std::vector<RunPhase> phases = runPhases(in.area, in.highQuality, in.border, RingRows::betweenColumns);
        ctx.blocksTotal =
            in.polygon ? polygonBlockCount(*in.polygon) : buildBlockCount(in.area, in.highQuality, in.border);
        ctx.record = BlockRecord::read(paths.blockRecord());
        if (in.water && !in.water->rings.empty())
            ctx.water = std::make_shared<AreaShape>(in.water->rings, in.mainZoom());
        if (in.polygon) {
            polygonpass(ctx, *in.polygon);
        } else {
            phasePasses(ctx, in, phases);
        }
        batch->close();
        ctx.record.write(paths.blockRecord());
        if (in.provider) attributionfile(paths, in.scenename, *in.provider);
        finish(in, host, paths);
        ctx.report.batchFile = paths.batchFile(in.scenename);
        ctx.report.exclusionFile = paths.exclusionFile(in.scenename);
        ctx.report.sceneryDir = paths.sceneryDir(in.scenename);
        if (progress.ended) progress.ended();
        if (progress.written) progress.written(ctx.report);
        return ctx.report;
    } catch (const BuildStopped& stop) {
        message = QStringLiteral(
                      "Build stopped after block %1 of %2: no new %3 was written; build again for a "
                      "whole one")
                      .arg(stop.done)
                      .arg(stop.total)
                      .arg(stop.batchFile);
    } catch (const BuildFailure& failure) {
        message = breakMessage(failure.cause);
    } catch (const std::bad_alloc&) {
        message = breakMessage(QStringLiteral("Out of memory"));
    }
    if (progress.ended) progress.ended();
    host.message(message, breakTitle);
    return std::nullopt;
}

}  // namespace ts
