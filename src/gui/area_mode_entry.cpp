/*
 * Adds a checkable polygon-mode entry to a menu, keeps its tick in step with the job state and
 * saves each change.
 */
#include "gui/area_mode_entry.h"

#include "core/app/paths.h"
#include "core/shell/area_settings.h"
#include "core/shell/run_inputs.h"

namespace ts {

QAction* addAreaModeEntry(QMenu& menu, JobState& state, Window& host) {
    menu.addSeparator();
    QAction* entry = menu.addAction(areaModeEntryText);
    entry->setCheckable(true);
    entry->setChecked(state.polygonmode);
    // Re-ticks on each opening without firing toggled, so the state, the saved setting and the
    // count stay untouched.
    QObject::connect(&menu, &QMenu::aboutToShow, entry, [entry, &state] {
        const QSignalBlocker quiet(entry);
        entry->setChecked(state.polygonmode);
    });
    QObject::connect(entry, &QAction::toggled, entry, [&state, &host](bool checked) {
        state.polygonmode = checked;
        // A failed save only warns; the mode still changes and the count follows.
        if (const auto problem = saveAreaMode(Paths(state.basedir).mapsIni(), checked)) {
            host.message(*problem, QStringLiteral("TileScenery"), MessageIcon::warning);
        }
        recount(state, host);
    });
    return entry;
}

}  // namespace ts
