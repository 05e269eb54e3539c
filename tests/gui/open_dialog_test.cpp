#include "gui/open_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "qt_print.h"

namespace ts {
namespace {

// Answers the file dialog that opens next: picks `path`, or cancels when it is empty.
void answerDialog(const QString& path, QStringList& filters) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, path, &filters] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        filters = dialog->nameFilters();
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();  // as the "Open" button does
        }
        timer->deleteLater();
    });
    timer->start(10);
}

TEST(Opendialog, ReturnsTheChosenPathWholeOrNothing) {
    QTemporaryDir dir;
    // A path far beyond the 127 characters the old dialog could return.
    const QString deep = dir.filePath(QString(80, 'd') + "/" + QString(80, 'e') + "/" + QString(30, 'f'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + "/Isar valley.kml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_GT(path.size(), 200);

    QStringList filters;
    answerDialog(path, filters);
    EXPECT_EQ(opendialog("KML-Files (*.kml)", nullptr), path);
    EXPECT_EQ(filters, QStringList{"KML-Files (*.kml)"});

    answerDialog(QString(), filters);
    EXPECT_EQ(opendialog("KML-Files (*.kml)", nullptr), QString());
}

}  // namespace
}  // namespace ts
