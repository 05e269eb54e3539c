#include "gui/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include "core/app/instance_lock.h"
#include "message_answer.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

const QString isar = QStringLiteral(TS_IMPORT_DATA "/Isar.kml");

// The main window on a temporary program directory, shown and active, with a file dialog that
// answers what the test sets and a pause that does not wait.
class Form1Test : public ::testing::Test {
protected:
    explicit Form1Test(const QString& mapsIni = "SERVICE=google.com VERSION=v\r\nCOMPRESSION=85\r\nBORDER=0")
        : dir(mapsIni) {
        WindowServices services;
        services.opendialog = [this](QWidget* owner) {
            dialogOwner = owner;
            return dialogAnswer;
        };
        services.beep = [](int, int) {};
        services.pause = [](int) {};
        services.endProgram = [this] { ++ended; };
        form = std::make_unique<Form1>(std::move(services));
    }

    void SetUp() override {
        ASSERT_TRUE(form->load(dir.path()));
        // The focus starts in the scenery field, which has no handler, so that no test sees a
        // recount of a corner field that it did not leave itself.
        ui().Text5->setFocus();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(ui().Text5->hasFocus());
    }

    const Form1Controls& ui() const { return form->controls(); }

    // Clicks into a field, types, and leaves it with the Tab key.
    void typeInto(QLineEdit* field, const QString& keys) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, keys);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // "Select KML" with the dialog answering `path`.
    void selectKml(const QString& path) {
        dialogAnswer = path;
        QTest::mouseClick(ui().google, Qt::LeftButton);
    }

    QStringList corners() const {
        return {ui().Text1->text(), ui().Text2->text(), ui().Text3->text(), ui().Text4->text()};
    }

    test::ProgramDir dir;
    std::unique_ptr<Form1> form;
    QString dialogAnswer;
    QWidget* dialogOwner = nullptr;
    int ended = 0;
};

TEST_F(Form1Test, StartsWithTheControlsAsConfigured) {
    EXPECT_EQ(form->windowTitle(), "TileScenery 2.7 FSX-Version");
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->minimumSize(), form->maximumSize());  // fixed size

    EXPECT_EQ(ui().Text6->text(), "85");
    EXPECT_EQ(ui().Text6->toolTip(), "50-100");
    EXPECT_EQ(ui().rand->text(), " 0");
    EXPECT_TRUE(ui().rand->isEnabled());
    EXPECT_EQ(ui().Text7->text(), "0");
    EXPECT_FALSE(ui().Text7->isEnabled());
    for (QLineEdit* f : {ui().Text1, ui().Text2, ui().Text3, ui().Text4, ui().Text5}) {
        EXPECT_TRUE(f->isEnabled());
        EXPECT_TRUE(f->text().isEmpty());
    }
    EXPECT_TRUE(ui().google->isEnabled());
    EXPECT_FALSE(ui().download->isEnabled());
    EXPECT_FALSE(ui().Createbmp->isEnabled());
    EXPECT_TRUE(ui().delete_->isEnabled());
    EXPECT_FALSE(ui().quality->isChecked());
    EXPECT_FALSE(ui().maskmodus->isChecked());
    EXPECT_FALSE(ui().Picture1->isEnabled());
    EXPECT_EQ(ui().Picture1->picture().size(), QSize(256, 256));
    EXPECT_FALSE(ui().Picture2->isVisible());
    EXPECT_FALSE(ui().Picture3->isVisible());
    EXPECT_EQ(ui().google->text(), "Select KML");
    EXPECT_EQ(ui().download->text(), "Download Tiles");
    EXPECT_EQ(ui().Createbmp->text(), "Create BMP + Batch");
    EXPECT_EQ(ui().delete_->text(), "Delete Temp-Directory");
    EXPECT_EQ(ui().Text1->geometry(), QRect(128, 63, 70, 25));
    EXPECT_EQ(ui().download->geometry(), QRect(60, 315, 133, 37));
    EXPECT_EQ(ui().Picture1->geometry(), QRect(259, 35, 260, 260));
    EXPECT_EQ(ui().Picture1->contentsRect().size(), QSize(256, 256));
    // The count of a large area and a corner of four decimals show whole (frame and margins: 8).
    for (const auto& [field, text] : {std::pair(ui().Text7, " 24709248"), std::pair(ui().Text1, "-162.4219")}) {
        EXPECT_LE(field->fontMetrics().horizontalAdvance(text) + 8, field->width())
            << field->objectName().toStdString();
    }
    // The line under the preview names the imagery and the area mode, above the scenery field.
    EXPECT_EQ(ui().choices->text(), QString::fromUtf8("Imagery: google.com \u00b7 box area"));
    EXPECT_LE(ui().choices->geometry().bottom(), ui().Text5->geometry().top());
    EXPECT_GE(ui().choices->geometry().top(), ui().Picture1->geometry().bottom());
}

class Form1MaskConfigured : public Form1Test {
protected:
    Form1MaskConfigured() : Form1Test("SERVICE=google.com VERSION=v\r\nQUALITY=1\r\nMASK=1\r\nBORDER=3") {}
};

TEST_F(Form1MaskConfigured, StartsWithTheBorderFieldLocked) {
    EXPECT_TRUE(ui().quality->isChecked());
    EXPECT_TRUE(ui().maskmodus->isChecked());
    EXPECT_FALSE(ui().rand->isEnabled());
    EXPECT_EQ(ui().rand->text(), " 3");  // a BORDER line after MASK sets the border again
    // No COMPRESSION line: the field shows the default, and its tip says so.
    EXPECT_EQ(ui().Text6->text(), "85");
    EXPECT_TRUE(ui().Text6->toolTip().endsWith("maps.ini: no COMPRESSION line: 85 is used"))
        << qPrintable(ui().Text6->toolTip());
}

TEST(Form1Start, RefusesAnUnknownServiceOrABrokenConfiguration) {
    const struct {
        const char* mapsIni;
        QString says;
    } cases[] = {
        {"SERVICE=example.org VERSION=1",
         "Break: Service not configured\n%1, line 1: SERVICE \"example.org\" is none of google.com, virtualearth.net, "
         "herold.at, goyellow.de"},
        {"SERVICE=google.com", "Break: " + QStringLiteral("%1, line 1: SERVICE line has no VERSION")},
    };
    for (const auto& c : cases) {
        test::ProgramDir dir(QString::fromLatin1(c.mapsIni));
        Form1 form(WindowServices::system());
        test::MessageAnswer answer;
        EXPECT_FALSE(form.load(dir.path())) << c.mapsIni;
        const QString says = c.says.contains("%1") ? c.says.arg(dir.file("maps.ini")) : c.says;
        EXPECT_EQ(answer.seen, QStringList{says});
    }
}

TEST(Form1Start, ASecondCopySaysWhyItEnds) {
    // The desktop program's own directory is its program directory.
    const QString dist = QDir::toNativeSeparators(QStringLiteral(TS_DIST_DIR));
    InstanceLock running(dist);
    ASSERT_TRUE(running.acquired());
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(dist + "/tilescenery");
    QString said;
    for (int i = 0; i < 60 && !said.contains('\n'); ++i) {
        second.waitForReadyRead(500);
        said += QString::fromUtf8(second.readAllStandardError());
    }
    EXPECT_TRUE(said.contains("Another copy of TileScenery is running on " + dist)) << qPrintable(said);
    // The message box waits for the user.
    EXPECT_EQ(second.state(), QProcess::Running);
    second.kill();
    second.waitForFinished();
}

TEST(Form1Start, HelpIsPrintedWithoutAWindowOrADisplay) {
    QProcess help;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    help.setProcessEnvironment(environment);
    help.start(QStringLiteral(TS_DIST_DIR) + "/tilescenery", {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString out = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("Usage: tilescenery [--screenshot FILE]\n")) << qPrintable(out);
    EXPECT_TRUE(out.contains("tilescenery-cli --help")) << qPrintable(out);
}

TEST_F(Form1Test, NumberFieldsTakeDigitsOnly) {
    form->setFieldEnabled(Field::Text7, true);  // as after an import
    for (QLineEdit* field : {ui().Text6, ui().Text7, ui().rand}) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->clear();
        QTest::keyClicks(field, "1a-2.b 3,+E");
        EXPECT_EQ(field->text(), "123") << field->objectName().toStdString();
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), "12") << field->objectName().toStdString();
        QTest::keyClick(field, Qt::Key_Tab);  // the Tab key still leaves the field
        EXPECT_FALSE(field->hasFocus()) << field->objectName().toStdString();
    }
    // The corner fields take what the regional number format needs.
    QTest::mouseClick(ui().Text1, Qt::LeftButton);
    QTest::keyClicks(ui().Text1, "-12,5");
    EXPECT_EQ(ui().Text1->text(), "-12,5");
}

TEST_F(Form1Test, CompressionIsBroughtWithin50To100WhenLeft) {
    const struct {
        const char* typed;
        const char* shown;
        int compression;
    } cases[] = {{"30", "50", 50}, {"250", "100", 100}, {"75", "75", 75}, {"", "50", 50}, {"100", "100", 100}};
    for (const auto& c : cases) {
        typeInto(ui().Text6, c.typed);
        EXPECT_EQ(ui().Text6->text(), c.shown) << c.typed;
        EXPECT_EQ(form->state().compression, c.compression) << c.typed;
    }
    // Every key release takes the number at once, before the field is left.
    QTest::mouseClick(ui().Text6, Qt::LeftButton);
    ui().Text6->clear();
    QTest::keyClicks(ui().Text6, "3");
    EXPECT_EQ(form->state().compression, 3);
    QTest::keyClicks(ui().Text6, "2");
    EXPECT_EQ(form->state().compression, 32);
}

TEST_F(Form1Test, CornerBorderAndModeChangesRecountTheTiles) {
    typeInto(ui().Text1, "11.5");
    typeInto(ui().Text2, "48.2");
    typeInto(ui().Text3, "11.6");
    EXPECT_EQ(ui().Text7->text(), " 0");  // a corner is still empty
    typeInto(ui().Text4, "48.1");
    EXPECT_EQ(ui().Text7->text(), " 576");
    EXPECT_EQ(form->state().resumeat, 576);  // the resume point follows the count

    QTest::mouseClick(ui().quality, Qt::LeftButton);
    EXPECT_EQ(ui().Text7->text(), " 2304");
    EXPECT_EQ(form->state().resumeat, 2304);
    typeInto(ui().rand, "1");
    EXPECT_EQ(form->state().border, 1);
    EXPECT_EQ(ui().Text7->text(), " 2500");
    typeInto(ui().rand, "");
    EXPECT_EQ(form->state().border, 0);
    EXPECT_EQ(ui().Text7->text(), " 2304");
    QTest::keyClick(ui().quality, Qt::Key_Space);  // a click by keyboard recounts as well
    EXPECT_EQ(ui().Text7->text(), " 576");
}

TEST_F(Form1Test, MaskModusActsOnAMouseReleaseOnly) {
    // Before any area: the border goes, but nothing is counted.
    QTest::mouseClick(ui().maskmodus, Qt::LeftButton);
    EXPECT_TRUE(ui().maskmodus->isChecked());
    EXPECT_FALSE(ui().rand->isEnabled());
    EXPECT_EQ(ui().rand->text(), "0");
    EXPECT_EQ(ui().Text7->text(), "0");
    QTest::mouseClick(ui().maskmodus, Qt::LeftButton);
    EXPECT_FALSE(ui().maskmodus->isChecked());
    EXPECT_TRUE(ui().rand->isEnabled());
    EXPECT_EQ(ui().rand->text(), "0");  // keeps "0" until edited

    selectKml(isar);
    typeInto(ui().rand, "1");
    ASSERT_EQ(ui().Text7->text(), " 772");

    // The space bar toggles the box but leaves the border alone.
    ui().maskmodus->setFocus();
    QTest::keyClick(ui().maskmodus, Qt::Key_Space);
    EXPECT_TRUE(ui().maskmodus->isChecked());
    EXPECT_TRUE(ui().rand->isEnabled());
    EXPECT_EQ(form->state().border, 1);
    EXPECT_EQ(ui().Text7->text(), " 772");
    QTest::keyClick(ui().maskmodus, Qt::Key_Space);
    EXPECT_FALSE(ui().maskmodus->isChecked());

    // The mouse checks it with effect: the border rings leave the count at once.
    QTest::mouseClick(ui().maskmodus, Qt::LeftButton);
    EXPECT_TRUE(ui().maskmodus->isChecked());
    EXPECT_FALSE(ui().rand->isEnabled());
    EXPECT_EQ(form->state().border, 0);
    EXPECT_EQ(ui().Text7->text(), " 576");
}

TEST_F(Form1Test, TheImportSetsTheCommandStates) {
    form->setCommandEnabled(Command::Createbmp, true);                   // as after a completed download
    for (QLineEdit* f : {ui().Text1, ui().Text5}) f->setEnabled(false);  // as after a build

    selectKml(QString());  // cancelled: only "Create BMP + Batch" changes
    EXPECT_EQ(dialogOwner, form.get());
    EXPECT_FALSE(ui().Createbmp->isEnabled());
    EXPECT_FALSE(ui().download->isEnabled());
    EXPECT_FALSE(ui().Text1->isEnabled());
    EXPECT_EQ(ui().Text7->text(), "0");

    form->setCommandEnabled(Command::Createbmp, true);
    selectKml(isar);
    EXPECT_EQ(corners(), QStringList({"11.5", "48.2", "11.6", "48.1"}));
    EXPECT_EQ(ui().Text5->text(), "Isar");
    EXPECT_EQ(ui().Text7->text(), " 576");
    EXPECT_EQ(form->state().resumeat, 576);
    for (QLineEdit* f : {ui().Text1, ui().Text2, ui().Text3, ui().Text4, ui().Text5, ui().Text7}) {
        EXPECT_TRUE(f->isEnabled()) << f->objectName().toStdString();
    }
    EXPECT_TRUE(ui().download->isEnabled());
    EXPECT_TRUE(ui().download->hasFocus());
    EXPECT_FALSE(ui().Createbmp->isEnabled());
    EXPECT_TRUE(ui().google->isEnabled());
    EXPECT_TRUE(ui().delete_->isEnabled());
}

TEST_F(Form1Test, ARefusedFileKeepsTheFieldsButTakesTheName) {
    selectKml(isar);
    QTemporaryDir files;
    const QString munich = files.filePath(QStringLiteral("München.kml"));
    QFile file(munich);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<kml><coordinates>9.1,50.2,0 9.2,50.1,0</coordinates></kml>");
    file.close();

    test::MessageAnswer answer;
    selectKml(munich);
    ASSERT_EQ(answer.seen.size(), 1);
    EXPECT_TRUE(answer.seen[0].startsWith("Error: Sceneryname contain invalid letters\n\"ü\" in \"München\""))
        << qPrintable(answer.seen[0]);
    EXPECT_EQ(corners(), QStringList({"11.5", "48.2", "11.6", "48.1"}));
    EXPECT_EQ(ui().Text5->text(), "Isar");
    EXPECT_EQ(ui().Text7->text(), " 576");
    EXPECT_EQ(form->state().scenename, QStringLiteral("München"));
    EXPECT_TRUE(ui().download->isEnabled());  // still offered for the earlier area
}

TEST_F(Form1Test, ABackgroundPressStopsARunAndTakesTheResumePoint) {
    selectKml(isar);
    auto& state = form->state();
    const struct {
        const char* count;  // what Text7 shows at the press
        int resumeat;
    } cases[] = {{" 300", 300}, {"12", 12}, {"", 12}, {"abc", 12}, {" 0", 0}};
    for (const auto& c : cases) {
        form->setText(Field::Text7, c.count);
        state.cancel = false;
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(state.cancel) << c.count;
        EXPECT_EQ(state.resumeat, c.resumeat) << c.count;
    }

    // The frames and the preview are background; labels and controls, enabled or not, are not. The
    // presses go to the window, which finds the control under the pointer as for a real mouse.
    const auto pressAt = [&](QWidget* on, QPoint at) {
        state.cancel = false;
        const QPoint inWindow = on->mapTo(form.get(), at);
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, inWindow);
        return state.cancel;
    };
    form->setText(Field::Text7, " 576");
    EXPECT_TRUE(pressAt(form.get(), QPoint(51, 100)));  // the left line of a frame
    EXPECT_TRUE(pressAt(ui().Picture1, QPoint(100, 100)));
    ASSERT_FALSE(ui().Createbmp->isEnabled());
    EXPECT_FALSE(pressAt(ui().Createbmp, QPoint(10, 10)));
    EXPECT_FALSE(pressAt(ui().Text5, QPoint(10, 10)));
    EXPECT_FALSE(pressAt(ui().quality, QPoint(5, 5)));
    const auto labels = form->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_FALSE(pressAt(labels.front(), QPoint(2, 2)));
    // The press on "High quality mode" ticked it: the recount moved the resume point with the count.
    EXPECT_EQ(state.resumeat, 2304);
}

TEST_F(Form1Test, LeavingTheCountFieldTakesTheResumePoint) {
    selectKml(isar);
    typeInto(ui().Text7, "123");
    EXPECT_EQ(form->state().resumeat, 123);
    typeInto(ui().Text7, "");
    EXPECT_EQ(form->state().resumeat, 123);  // nothing to take
    // A typed resume point stays over a recount until a run has taken it.
    QTest::mouseClick(ui().quality, Qt::LeftButton);
    EXPECT_EQ(ui().Text7->text(), " 2304");
    EXPECT_EQ(form->state().resumeat, 123);
}

TEST_F(Form1Test, DeleteTempDirectoryRemovesTheBuildFilesOnly) {
    const QStringList removed = {"block_000001.bmp", "SHOUT.BMP", "15_000001.inf", "x.pnm", "maske.tif"};
    const QStringList kept = {"tile.jpg", "notes.txt", "bmp", "a.bmp.bak"};
    for (const QString& name : removed + kept) dir.write("temp/" + name, "x");
    QDir(dir.file("temp")).mkdir("folder.tif");

    QTest::mouseClick(ui().delete_, Qt::LeftButton);
    QStringList left = QDir(dir.file("temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = kept + QStringList{"folder.tif"};
    expected.sort();
    EXPECT_EQ(left, expected);

    // An empty or missing temp directory: nothing happens and nothing is reported.
    test::MessageAnswer answer;
    QTest::mouseClick(ui().delete_, Qt::LeftButton);
    ASSERT_TRUE(QDir(dir.file("temp")).removeRecursively());
    QTest::mouseClick(ui().delete_, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(answer.seen.isEmpty());
    EXPECT_FALSE(QDir(dir.file("temp")).exists());
}

TEST_F(Form1Test, ThePreviewShowsATileAtItsSize) {
    QImage tile(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) tile.setPixel(x, y, qRgb(x, y, (x * 7 + y * 3) & 255));
    }
    form->showPreview(tile);
    const QImage shown = ui().Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = ui().Picture1->contentsRect();
    ASSERT_EQ(area.size(), QSize(256, 256));
    EXPECT_EQ(shown.copy(area), tile);
}

}  // namespace
}  // namespace ts
