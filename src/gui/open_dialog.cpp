#include "gui/open_dialog.h"

#include <QFileDialog>

namespace ts {

QString opendialog(const QString& filter, QWidget* owner) {
    // Qt's dialog asks for an existing file in an existing directory by default.
    return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
}

}  // namespace ts
