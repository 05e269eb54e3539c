#pragma once

#include <QString>

class QWidget;

namespace ts {

// The open-file dialog: an existing file matching the filter, e.g. "KML-Files (*.kml)", or an
// empty text when the user cancels. Paths of any length are returned whole.
QString opendialog(const QString& filter, QWidget* owner);

}  // namespace ts
