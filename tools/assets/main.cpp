// ts-assets DIR: draws the shipped pictures and blend masks into DIR (the program's source/).
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

#include "blend_masks.h"
#include "shipped_pictures.h"

namespace {

// Picks the format by the ending: JPEG at quality 95 for ".jpg", TIFF for every other path. A
// failure is reported with Qt's error text and returns false instead of stopping, so the caller
// can go on.
bool save(const QImage& picture, const QString& path) {
    QImageWriter writer(path);
    if (path.endsWith(".jpg")) {
        writer.setFormat("jpg");
        writer.setQuality(95);
    } else {
        writer.setFormat("tiff");
        writer.setCompression(1);  // LZW
    }
    if (writer.write(picture)) return true;
    std::fprintf(stderr, "ts-assets: cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Text is drawn with a font, which needs a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is made before the arguments are checked, so even a usage error starts the
    // platform plugin.
    QGuiApplication app(argc, argv);
    // Exit status 2 means wrong usage; 1 means the directory could not be made or a picture could
    // not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ts-assets DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // A missing directory is made together with its parents; an existing one is used as it is.
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "ts-assets: cannot create %s\n", argv[1]);
        return 1;
    }

    bool ok = save(ts::assets::whiteTile(), dir.filePath("weisz.jpg"));
    // The save comes before `&& ok`, so every later picture is still written after a failure while
    // the result stays false.
    ok = save(ts::assets::noImage(), dir.filePath("noimage.jpg")) && ok;
    ok = save(ts::assets::globe(), dir.filePath("globus.jpg")) && ok;
    ok = save(ts::assets::generalMask(), dir.filePath("maske.tif")) && ok;
    // Each side mask is saved under its letters, for example "LO.tif" for the mask fading towards
    // west and north.
    for (const char* sides : {"L", "R", "O", "U", "LO", "LU", "RO", "RU"}) {
        ok =
            save(ts::assets::sideMask(QString::fromLatin1(sides)), dir.filePath(QString::fromLatin1(sides) + ".tif")) &&
            ok;
    }
    return ok ? 0 : 1;
}
