#pragma once

#include <QAction>
#include <QMenu>

#include "core/app/job_state.h"
#include "core/shell/window.h"

namespace ts {

// The preview menu's checkable entry for polygon mode: it shows the job state's mode each time the
// menu opens; ticking it switches the mode, remembers it in maps.ini (AREA=) and recounts.
QAction* addAreaModeEntry(QMenu& menu, JobState& state, Window& host);

inline const QString areaModeEntryText = QStringLiteral("Polygon area (feathered edge, border ignored)");

}  // namespace ts
