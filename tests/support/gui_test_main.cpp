#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>

// The widget tests need one application object for the whole program, made as the desktop
// program makes its own. They run on Qt's offscreen platform also when started by hand or by the
// test discovery, which sets no environment.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Offscreen, two screens: a desktop's 1600 x 1000 and, to its right, a 1080p laptop's screen
    // at 150 % (1280 x 720 of the windows' pixels), where a window must fit a smaller screen.
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/gui-test-screens-XXXXXX.json"));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open()) {
        screens.write(R"({"screens": [
            {"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "dpr": 1},
            {"name": "laptop", "x": 1600, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "dpr": 1.5}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
