#include "core/scenery/build_run.h"

#include <QImageReader>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "core/app/paths.h"
#include "core/geo/tile_area.h"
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

// What a run takes once at its start.
struct BuildInputs {
    TileArea area;
    bool highQuality = false;
    int border = 0;
    QString scenename;
    std::shared_ptr<const AreaTiles> polygon;  // a polygon run's tiles; empty in box mode
    AreaRings rings;                           // a polygon run's area
};

void createDirectory(const QString& path) {
    std::error_code error;
    std::filesystem::create_directory(nativePath(path), error);
    if (error) {
        throw BuildFailure{
            QStringLiteral("Cannot create the directory %1: %2").arg(path, QString::fromStdString(error.message()))};
    }
}

// The blocks of one strip at its zoom, numbered on from `blockno`.
void stripblocks(BuildContext& ctx, const TileStrip& strip, Side side, std::int16_t borderpass, std::int32_t& blockno) {
    std::vector<BuildBlock> blocks;
    for (const BlockPosition& p : blockPositions(strip))
        blocks.push_back({strip.zoom, p.x, p.y, blockno++, borderpass});
    buildblocks(ctx, blocks, strip, side);
}

// The blocks of one border strip; in the edge ring with the strip's side as borderpass.
void borderblocks(BuildContext& ctx, const BorderStrip& strip, bool edgeRing, std::int32_t& blockno) {
    const auto borderpass = edgeRing ? static_cast<std::int16_t>(strip.side) : std::int16_t{0};
    stripblocks(ctx, strip.tiles, strip.side, borderpass, blockno);
}

// The main pass; returns the number of block positions, with which the border passes go on.
std::int32_t mainpass(BuildContext& ctx, const BuildInputs& in) {
    const TileStrip strip = mainAreaStrip(in.area, in.highQuality);
    ctx.batch.section(in.highQuality ? QStringLiteral("REM Zoom=16") : QStringLiteral("REM Zoom=15"));
    ctx.canvas.reset(256 * blockTiles(strip.zoom));
    std::int32_t blockno = 0;
    stripblocks(ctx, strip, Side::left, 0, blockno);  // a side matters only in the edge ring
    return blockno;
}

void borderpasses(BuildContext& ctx, const BuildInputs& in, std::int32_t blockno) {
    ctx.batch.section(QStringLiteral("REM Zoom=14"));
    ctx.canvas.reset(256 * blockTiles(14));
    for (const BorderStrip& strip : zoom14Strips(in.area)) borderblocks(ctx, strip, false, blockno);

    ctx.batch.section(QStringLiteral("REM Zoom=13"));
    ctx.canvas.reset(256 * blockTiles(13));
    for (int ring = 0; ring <= in.border; ++ring) {
        const bool edge = ring == in.border;
        if (edge) ctx.batch.section(QStringLiteral("REM Rand"));
        for (const BorderStrip& strip : zoom13Strips(in.area, ring)) {
            ctx.batch.section(sideSection(strip.side));
            borderblocks(ctx, strip, edge, blockno);
        }
    }
}

// Preparation from the cache directories to the batch file's first lines; returns the run's
// inputs. A failure here is reported like one of the run itself.
BuildInputs prepare(JobState& s, Host& host, const Paths& paths, const BuildForm& form,
                    std::optional<BatchFile>& batch) {
    BuildInputs in;
    in.scenename = s.scenename;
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
    host.setCommandEnabled(Command::google, false);
    host.setCommandEnabled(Command::Createbmp, false);
    if (!fileexists(paths.tilesDir(providerid(s)))) createDirectory(paths.tilesDir(providerid(s)));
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
    host.setCommandEnabled(Command::deleteTemp, false);
    host.setCommandEnabled(Command::download, false);

    if (!tilearea(s, host)) throw BuildFailure{QStringLiteral("The corner fields hold no area")};
    in.area = TileArea::of(s);
    in.highQuality = host.quality();
    in.border = s.border;
    if (auto run = runinputs(s, host); run && run->polygon) {
        in.area = run->area;
        in.border = 0;
        in.polygon = run->polygon;
        in.rings = s.area;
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
    return in;
}

void finish(const BuildInputs& in, Host& host, const Paths& paths) {
    if (in.polygon) {
        exclusionkml(paths, in.scenename, in.rings);
    } else {
        exclusionkml(paths, in.scenename, in.area, in.border);
    }
    for (Field field : {Field::Text1, Field::Text2, Field::Text3, Field::Text4, Field::Text5}) {
        host.setFieldEnabled(field, false);
    }
    host.setText(Field::Text7, QStringLiteral("0"));
    const QString globe = paths.sourceFile(QStringLiteral("globus.jpg"));
    QImageReader reader(globe);
    QImage picture;
    if (!reader.read(&picture)) {
        throw BuildFailure{QStringLiteral("Cannot load the picture %1: %2").arg(globe, reader.errorString())};
    }
    host.showPreview(picture);
    host.setCommandEnabled(Command::google, true);
    host.repaint();
    host.beep(800, 500);
}

}  // namespace

bool buildrun(JobState& state, Host& host, ProcessRunner& runner, const BlockProgress& progress,
              const BuildForm& form) {
    const Paths paths(state.basedir, form.separator);
    QString message;  // the "Break" message of a run that does not complete
    try {
        std::optional<BatchFile> batch;
        const BuildInputs in = prepare(state, host, paths, form, batch);
        BlockCanvas canvas;
        BuildContext ctx{state,  host,   runner,   paths, in.scenename,
                         *batch, canvas, progress, form,  TileCache(paths, providerid(state))};
        ctx.blocksTotal =
            in.polygon ? polygonBlockCount(*in.polygon) : buildBlockCount(in.area, in.highQuality, in.border);
        ctx.record = BlockRecord::read(paths.blockRecord());
        const std::int32_t blockno = in.polygon ? polygonpass(ctx, *in.polygon) : mainpass(ctx, in);
        if (in.border > 0) borderpasses(ctx, in, blockno);
        batch->close();
        ctx.record.write(paths.blockRecord());
        if (state.provider) attributionfile(paths, in.scenename, *state.provider);
        finish(in, host, paths);
        ctx.report.batchFile = paths.batchFile(in.scenename);
        ctx.report.exclusionFile = paths.exclusionFile(in.scenename);
        ctx.report.sceneryDir = paths.sceneryDir(in.scenename);
        if (progress.ended) progress.ended();
        if (progress.written) progress.written(ctx.report);
        return true;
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

    // Nothing after the failing step happens; the commands stay disabled as the run left them.
    for (Command command : {Command::google, Command::Createbmp, Command::deleteTemp, Command::download}) {
        host.setCommandEnabled(command, false);
    }
    host.message(message, breakTitle);
    return false;
}

}  // namespace ts
