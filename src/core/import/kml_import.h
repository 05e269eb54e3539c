#pragma once

#include <QString>

#include "core/app/host.h"
#include "core/app/job_state.h"

namespace ts {

// The texts of a refused KML file, shown with the title "Error"; a second line names the file or
// the refused letter.
inline const QString invalidCoordinatesText = QStringLiteral("File don't contain valid coordinates");
inline const QString invalidScenenameText = QStringLiteral("Sceneryname contain invalid letters");
inline const QString errorTitle = QStringLiteral("Error");

// "Select KML" after its file dialog: scenename from the file's name, the box of the first
// coordinates element into the corner fields, the tile count, the resume point, the scenery field,
// and "Download Tiles" enabled and focused. A refused file has been reported through the host and
// leaves the fields as they were; scenename already holds the new name. Returns false then.
bool kmlimport(JobState& state, Host& host, const QString& path);

}  // namespace ts
