#include "core/scenery/build_run.h"

#include <QImageReader>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "core/app/paths.h"
#include "core/geo/tile_area.h"
#include "core/platform/file_exists.h"
#include "core/scenery/batch_file.h"
#include "core/scenery/block_canvas.h"
#include "core/scenery/border_blocks.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/build_strips.h"
#include "core/scenery/exclusion_kml.h"
#include "core/scenery/main_pass.h"

namespace ts {

namespace {

void createDirectory(const QString& path) {
    std::error_code error;
    std::filesystem::create_directory(std::filesystem::path(path.toStdU16String()), error);
    if (error) {
        throw BuildFailure{
            QStringLiteral("Cannot create the directory %1: %2").arg(path, QString::fromStdString(error.message()))};
    }
}

void borderpasses(BuildContext& ctx) {
    JobState& s = ctx.state;
    const TileArea area = TileArea::of(s);

    ctx.batch.section(QStringLiteral("REM Zoom=14"));
    s.zoom = 14;
    s.mosaicsize = 1024;
    ctx.canvas.reset(s.mosaicsize / 2);
    for (const BorderStrip& b : zoom14Strips(area)) {
        s.tilex = b.strip.tilex;
        s.tiley = b.strip.tiley;
        borderblocks(ctx, b.strip.tilecols, b.strip.tilerows, 2);
    }

    ctx.batch.section(QStringLiteral("REM Zoom=13"));
    s.zoom = 13;
    s.mosaicsize = 512;
    ctx.canvas.reset(256);
    for (int ring = 0; ring <= s.border; ++ring) {
        if (ring == s.border) {
            ctx.batch.section(QStringLiteral("REM Rand"));
            s.borderpass = 1;
        }
        for (const BorderStrip& b : zoom13Strips(area, ring)) {
            s.tilex = b.strip.tilex;
            s.tiley = b.strip.tiley;
            if (s.borderpass > 0) s.borderpass = static_cast<std::int16_t>(b.side);
            ctx.batch.section(sideSection(b.side));
            borderblocks(ctx, b.strip.tilecols, b.strip.tilerows, 1);
        }
    }
}

// Preparation from the cache directories to the batch file's first lines. A failure here is
// reported like one of the run itself.
void prepare(JobState& s, Host& host, const Paths& paths, std::optional<BatchFile>& batch) {
    host.setCommandEnabled(Command::google, false);
    host.setCommandEnabled(Command::Createbmp, false);
    s.tilesdir = paths.tilesDir();
    s.bglcachedir = paths.bglCacheDir();
    if (!fileexists(s.tilesdir)) createDirectory(s.tilesdir);
    if (!fileexists(s.bglcachedir)) createDirectory(s.bglcachedir);
    host.setCommandEnabled(Command::deleteTemp, false);
    host.setCommandEnabled(Command::download, false);

    if (!tilearea(s, host)) throw BuildFailure{QStringLiteral("The corner fields hold no area")};

    batch.emplace(paths.batchFile(s.scenename));
    batch->changeDirectory();
    const QString base = paths.sceneryBase(s.scenename);
    if (fileexists(base)) {
        batch->clear(paths.sceneryDir(s.scenename));
    } else {
        createDirectory(base);
    }
    // The copy lines need the scenery folder, also below a base folder made by hand.
    if (!fileexists(paths.sceneryDir(s.scenename))) createDirectory(paths.sceneryDir(s.scenename));
}

void finish(JobState& s, Host& host, const Paths& paths) {
    exclusionkml(s);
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

// The values a build run leaves in the job state for whatever comes next.
void keepRunResults(JobState& window, const JobState& run) {
    window.lon = run.lon;
    window.lat = run.lat;
    window.calcx = run.calcx;
    window.calcy = run.calcy;
    window.tilex = run.tilex;
    window.tiley = run.tiley;
    window.xmin = run.xmin;
    window.xmax = run.xmax;
    window.ymin = run.ymin;
    window.ymax = run.ymax;
    window.paintx = run.paintx;
    window.painty = run.painty;
    window.zoom = run.zoom;
    window.tilefile = run.tilefile;
    window.tilesdir = run.tilesdir;
    window.bglcachedir = run.bglcachedir;
    window.blockno = run.blockno;
    window.bmpname = run.bmpname;
    window.infname = run.infname;
    window.xdim = run.xdim;
    window.ydim = run.ydim;
    window.mosaicsize = run.mosaicsize;
    window.borderpass = run.borderpass;
}

}  // namespace

bool buildrun(JobState& state, Host& host, ProcessRunner& runner, const BlockProgress& progress) {
    // The run works on its own copy of the job state: while the converter runs, the window may
    // recount the tiles from its fields, which must not move the run's area, zoom or block.
    JobState run = state;
    const Paths paths(run.basedir);
    std::optional<QString> cause;
    try {
        std::optional<BatchFile> batch;
        prepare(run, host, paths, batch);
        BlockCanvas canvas;
        BuildContext ctx{run, host, runner, paths, *batch, canvas, progress};
        const bool highQuality = host.quality();
        ctx.blocksTotal = buildBlockCount(TileArea::of(run), highQuality, run.border);
        mainpass(ctx, highQuality);
        if (run.border > 0) borderpasses(ctx);
        batch->close();
        finish(run, host, paths);
    } catch (const BuildFailure& failure) {
        cause = failure.cause;
    } catch (const std::bad_alloc&) {
        cause = QStringLiteral("Out of memory");
    }
    keepRunResults(state, run);
    if (progress.ended) progress.ended();
    if (!cause) return true;

    // Nothing after the failing step happens; the commands stay disabled as the run left them.
    for (Command command : {Command::google, Command::Createbmp, Command::deleteTemp, Command::download}) {
        host.setCommandEnabled(command, false);
    }
    host.message(breakMessage(*cause), breakTitle);
    return false;
}

}  // namespace ts
