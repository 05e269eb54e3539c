/*
 * Runs the three main-window commands around kmlimport, downloadrun and buildrun, setting the
 * fields, focus and enabled commands before and after them. selectKml fills the corner fields and
 * records their texts in areacorners, which polygonRun later compares to decide whether the
 * imported rings still apply. The download and build commands disable the commands first, take the
 * window's inputs of that moment through runinputs, and react to the run's end. The download and
 * build commands share JobState with the run they start.
 */
#include "core/shell/commands.h"

#include "core/app/field_numbers.h"
#include "core/import/kml_import.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/build_run.h"
#include "core/shell/run_inputs.h"
#include "core/shell/water_settings.h"
#include "core/tiles/fetch_tile.h"

namespace ts {

namespace {

// West, north, east, south: the order of Text1..Text4 in readcorners.
constexpr Field cornerFields[] = {Field::Text1, Field::Text2, Field::Text3, Field::Text4};

// What a download run that does not complete leaves behind.
void cancelCleanup(JobState& state, Window& window) {
    window.repaint();
    window.setCommandEnabled(Command::google, true);
    window.setCommandEnabled(Command::download, true);
    window.focusCommand(Command::download);
    // counttiles updates state.tilesleft without writing Text7, unlike recount, so the field keeps
    // what it showed.
    counttiles(state, window);
    showsourcepicture(state, window, QStringLiteral("globus.jpg"));
    window.repaint();
    // Cleared only here; the complete path does not touch running.
    state.running = false;
}

}  // namespace

bool selectKml(JobState& state, Window& window, const QString& path) {
    const std::optional<KmlArea> imported = kmlimport(state, window, path);
    if (!imported) return false;
    const Corners& box = imported->box;
    // The fields are enabled before they are written.
    for (Field field : {Field::Text1, Field::Text2, Field::Text3, Field::Text4, Field::Text5}) {
        window.setFieldEnabled(field, true);
    }
    window.setText(Field::Text1, cornerText(box.west));
    window.setText(Field::Text2, cornerText(box.north));
    window.setText(Field::Text3, cornerText(box.east));
    window.setText(Field::Text4, cornerText(box.south));
    state.area = imported->rings;
    state.areacorners.clear();
    if (!state.area.empty()) {
        // The texts are read back from the window, so areacorners holds exactly what the fields
        // show. It stays empty when the import gave no rings, which keeps polygonRun false.
        for (Field f : cornerFields) state.areacorners << window.text(f);
    }
    // The count is made from the rounded field values, as every later recount is.
    recount(state, window);
    window.setFieldEnabled(Field::Text7, true);
    // The resume point starts at the fresh count.
    state.resumeat = state.tilesleft;
    window.setText(Field::Text5, state.scenename);
    window.setCommandEnabled(Command::download, true);
    window.focusCommand(Command::download);
    return true;
}

DownloadReport downloadCommand(JobState& state, Window& window, UrlDownload& downloader) {
    // A cache that cannot be opened ends the command before any command is disabled.
    if (auto failed = openTileCache(state, window)) return *failed;
    window.setCommandEnabled(Command::deleteTemp, false);
    window.setCommandEnabled(Command::download, false);
    window.setCommandEnabled(Command::google, false);
    window.setFieldEnabled(Field::Text7, false);
    window.focusMaskmodus();

    TileProgress progress;
    // Each step writes the remaining count into both the state and Text7, so a cancelled run
    // leaves the count it reached.
    progress.stepDone = [&state, &window](std::int32_t tilesLeft) {
        state.tilesleft = tilesLeft;
        window.setText(Field::Text7, countText(tilesLeft));
    };
    progress.phaseDone = [&window](int zoom) {
        window.notice(QStringLiteral("Download Zoom=%1 ok !").arg(zoom));
        window.repaint();
    };
    const std::optional<RunInputs> inputs = runinputs(state, window);
    // Corners that hold no number end the run as a cancel would.
    DownloadReport report;
    report.end = RunEnd::cancelled;
    if (inputs) report = downloadrun(state, window, downloader, *inputs, progress);
    // This covers a cancel, any other incomplete end, and corners that hold no number.
    if (report.end != RunEnd::complete) {
        cancelCleanup(state, window);
        return report;
    }
    window.setCommandEnabled(Command::google, true);
    window.setCommandEnabled(Command::Createbmp, true);
    window.focusCommand(Command::Createbmp);
    showsourcepicture(state, window, QStringLiteral("globus.jpg"));
    window.repaint();
    window.beep(800, 500);
    return report;
}

std::optional<BuildReport> buildCommand(JobState& state, Window& window, ProcessRunner& runner,
                                        const BlockProgress& progress, const BuildForm& form) {
    std::optional<RunInputs> inputs = runinputs(state, window);
    // The water files are read before anything is written: a refused one leaves the window as it was.
    if (inputs && !preparewater(state, *inputs, window)) {
        // The caller's progress is told the run ended, although nothing was built.
        if (progress.ended) progress.ended();
        return std::nullopt;
    }
    // Disabled while it works; a failed run leaves them so, with its "Break" message.
    for (Command command : {Command::google, Command::Createbmp, Command::deleteTemp, Command::download}) {
        window.setCommandEnabled(command, false);
    }
    // Unreadable corners skip the water step above and end here, with the commands left disabled.
    if (!inputs) {
        if (progress.ended) progress.ended();
        window.message(breakMessage(QStringLiteral("The corner fields hold no area")), breakTitle);
        return std::nullopt;
    }
    std::optional<BuildReport> report = buildrun(state.basedir, window, runner, *inputs, progress, form);
    // A run that gives no report leaves the fields and commands as they were disabled above.
    if (!report) return report;
    for (Field field : {Field::Text1, Field::Text2, Field::Text3, Field::Text4, Field::Text5}) {
        window.setFieldEnabled(field, false);
    }
    window.setText(Field::Text7, QStringLiteral("0"));
    // Only the google command comes back; Createbmp, deleteTemp and download stay disabled.
    window.setCommandEnabled(Command::google, true);
    window.repaint();
    return report;
}

}  // namespace ts
