// The image converter, run as the build runs it: the real program on files in a temporary directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdlib>

#include "qt_print.h"
#include "tool_run.h"

namespace ts::test {
namespace {

QString converter() { return toolProgram("TS_CONVERTER_PROGRAM", QStringLiteral(CONVERTER_PROGRAM)); }

// Whether the module for the formats other than 24-bit bitmaps lies beside the converter.
bool hasFormatsModule() {
    // The module counts as present when any file whose name starts with imageconv-qt sits in the
    // converter's own directory.
    return !QFileInfo(converter()).dir().entryList({QStringLiteral("imageconv-qt*")}, QDir::Files).isEmpty();
}

// A smooth picture with the slow changes of aerial imagery, away from 0 and 255.
QImage photoLike(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Channel ranges are red 38 to 218, green 50 to 170 and blue 40 to 140, so a shift of
            // a few levels never clamps and a mean moves by the full shift.
            row[3 * x] = uchar(128 + 90 * std::sin(x * 0.05) * std::cos(y * 0.03));
            row[3 * x + 1] = uchar(110 + 60 * std::sin((x + y) * 0.02));
            row[3 * x + 2] = uchar(90 + 50 * std::cos(x * 0.011 - y * 0.07));
        }
    }
    return picture;
}

// Mean of each channel over every pixel, taken after conversion to 24-bit RGB so that pictures of
// any format compare alike.
std::array<double, 3> meanColour(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::array<double, 3> sum{};
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            for (int c = 0; c < 3; ++c) sum[std::size_t(c)] += row[3 * x + c];
    }
    for (double& channel : sum) channel /= double(rgb.width()) * rgb.height();
    return sum;
}

// Average absolute difference per channel, in levels. b must be at least as large as a, since only
// a's width and height drive the loops.
double meanAbsoluteDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row), *q = y.constScanLine(row);
        for (int i = 0; i < 3 * x.width(); ++i) sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// gtest builds a new fixture for every test, so each test gets a new empty temporary directory.
// convert hands that directory to runTool, and the relative file names of the tests are looked up
// in it.
class Converter : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    ToolRun convert(const QStringList& arguments) const { return runTool(converter(), arguments, dir.path()); }

    QTemporaryDir dir;
};

// This is the command the build uses to enlarge a 2048 block. Input and output are the same file,
// and the result must be a 24-bit bitmap with twice the edge.
TEST_F(Converter, EnlargeCommandDoublesA2048BitmapInPlace) {
    const QImage input = photoLike(2048, 2048);
    const QString block = file("15_000000.bmp");
    saveBitmap24(input, block);

    const ToolRun run = convert({block, "/ini=" + dir.path(), "/resize=(200p,200p)", "/resample", "/convert=" + block});

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const BitmapHeader header = bitmapHeader(block);
    EXPECT_EQ(header.bitsPerPixel, 24);
    EXPECT_EQ(header.width, 4096);
    EXPECT_EQ(header.height, 4096);  // positive: stored bottom-up, as bitmaps usually are
    // 54 header bytes plus 4096 × 3 = 12288 bytes a row, which is already a multiple of four, so
    // there is no row padding.
    EXPECT_EQ(QFileInfo(block).size(), 54 + 4096LL * 4096 * 3);
    const QImage output(block);
    ASSERT_EQ(output.size(), QSize(4096, 4096));
    const auto before = meanColour(input), after = meanColour(output);
    // A smooth enlargement keeps each channel mean within one level.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[std::size_t(c)], before[std::size_t(c)], 1.0) << "channel " << c;
    // Same content as a plain smooth upscale; a shifted or flipped picture would be far off.
    const QImage reference = input.scaled(4096, 4096, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanAbsoluteDifference(output, reference), 1.0);
    EXPECT_GT(meanAbsoluteDifference(output, reference.mirrored(false, true)), 10.0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"15_000000.bmp"});  // no temporary left
}

TEST_F(Converter, AdjustCommandKeepsTheSizeAndLowersTheMeanByAboutFive) {
    const QImage input = photoLike(1024, 1024);
    const QString block = file("15_000003.bmp");
    saveBitmap24(input, block);

    const ToolRun run = convert({block, "/ini=" + dir.path(), "/bright=-5", "/sharpen=10", "/convert=" + block});

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(bitmapHeader(block).bitsPerPixel, 24);
    const QImage output(block);
    ASSERT_EQ(output.size(), input.size());
    const auto before = meanColour(input), after = meanColour(output);
    // photoLike stays away from 0 and 255, so the brightness shift never clamps, and the sharpen
    // on a smooth picture barely moves the mean. Each mean must therefore drop by five, within
    // half a level.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[std::size_t(c)], before[std::size_t(c)] - 5, 0.5) << "channel " << c;
}

TEST_F(Converter, ResizesToTheAskedSizeWithEitherFilter) {
    struct Case {
        QSize input;
        const char* resize;
        QSize output;
    };
    // Sizes are absolute pixels or percentages with a p suffix, chosen per axis. For example, 64 ×
    // 48 at (50p,25p) gives 32 × 12, (7,200p) on 40 × 40 mixes the two forms into 7 × 80, and
    // (1000p,1000p) takes 3 × 2 to 30 × 20.
    const Case cases[] = {
        {{64, 48}, "(100,30)", {100, 30}},   {{64, 48}, "(50p,25p)", {32, 12}}, {{33, 17}, "(200p,200p)", {66, 34}},
        {{40, 40}, "(7,200p)", {7, 80}},     {{5, 3}, "(1,1)", {1, 1}},         {{3, 2}, "(1000p,1000p)", {30, 20}},
        {{10, 10}, "(100p,100p)", {10, 10}},
    };
    for (const Case& c : cases) {
        for (const bool resample : {false, true}) {
            SCOPED_TRACE(std::string(c.resize) + (resample ? " /resample" : ""));
            // The same file is written again before every run, because each conversion replaces it
            // in place.
            const QString path = file("sized.bmp");
            saveBitmap24(photoLike(c.input.width(), c.input.height()), path);
            QStringList arguments = {"sized.bmp", QStringLiteral("/resize=%1").arg(c.resize), "/convert=sized.bmp"};
            if (resample) arguments << "/resample";

            const ToolRun run = convert(arguments);

            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const BitmapHeader header = bitmapHeader(path);
            EXPECT_EQ(QSize(header.width, header.height), c.output);
            EXPECT_EQ(header.bitsPerPixel, 24);
            // Bitmap rows are padded to four bytes: a width of 7 needs 21 bytes and is stored as
            // 24, and a width of 1 needs 3 and is stored as 4.
            const qint64 rowSize = (c.output.width() * 3 + 3) / 4 * 4;
            EXPECT_EQ(QFileInfo(path).size(), 54 + rowSize * c.output.height());
            EXPECT_EQ(QImage(path).size(), c.output);
        }
    }
}

TEST_F(Converter, ResampleFiltersWhereNearestCopiesPixels) {
    // A checkerboard of single pixels.
    QImage board(16, 16, QImage::Format_RGB888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) board.setPixelColor(x, y, (x + y) % 2 ? QColor(255, 255, 255) : QColor(0, 0, 0));

    // Enlarged four times: nearest repeats every pixel as a 4 × 4 square; the filter blends.
    saveBitmap24(board, file("a.bmp"));
    // The nearest and the filtered copy of the same board go to separate files, so that both can
    // be compared.
    ASSERT_EQ(convert({"a.bmp", "/resize=(400p,400p)", "/convert=near.bmp"}).exitCode, 0);
    ASSERT_EQ(convert({"a.bmp", "/resize=(400p,400p)", "/resample", "/convert=smooth.bmp"}).exitCode, 0);
    const QImage nearest(file("near.bmp")), smooth(file("smooth.bmp"));
    ASSERT_EQ(nearest.size(), QSize(64, 64));
    int copied = 0, blended = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // With nearest sampling, each 4 × 4 square of the result must repeat the board pixel
            // at x / 4, y / 4 exactly.
            copied += nearest.pixelColor(x, y) == board.pixelColor(x / 4, y / 4);
            const int grey = smooth.pixelColor(x, y).red();
            // A filtered pixel counts as blended when its grey lies clearly between black and
            // white. More than a quarter of all 4096 pixels must be blended.
            blended += grey > 20 && grey < 235;
        }
    }
    EXPECT_EQ(copied, 64 * 64);
    EXPECT_GT(blended, 64 * 64 / 4);

    // Halved: nearest keeps one colour of each pair, the filter averages them to grey.
    ASSERT_EQ(convert({"a.bmp", "/resize=(50p,50p)", "/convert=near.bmp"}).exitCode, 0);
    ASSERT_EQ(convert({"a.bmp", "/resize=(50p,50p)", "/resample", "/convert=smooth.bmp"}).exitCode, 0);
    const QImage halfNearest(file("near.bmp")), halfSmooth(file("smooth.bmp"));
    // Only the inner 4 × 4 of the 8 × 8 result is checked, away from the picture's border.
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 6; ++x) {
            const int sharp = halfNearest.pixelColor(x, y).red();
            EXPECT_TRUE(sharp == 0 || sharp == 255) << x << "," << y;
            EXPECT_NEAR(halfSmooth.pixelColor(x, y).red(), 128, 12) << x << "," << y;
        }
    }
}

TEST_F(Converter, EnlargementsByAnyFactorMatchASmoothReference) {
    // Whole factors take the periodic path of the filter, others the general one.
    const QImage input = photoLike(96, 64);
    // (150p,300p) scales the two axes by different factors.
    for (const char* resize : {"(200p,200p)", "(300p,300p)", "(250p,250p)", "(150p,300p)"}) {
        SCOPED_TRACE(resize);
        saveBitmap24(input, file("in.bmp"));
        ASSERT_EQ(
            convert({"in.bmp", QStringLiteral("/resize=%1").arg(resize), "/resample", "/convert=out.bmp"}).exitCode, 0);
        const QImage output(file("out.bmp"));
        const QImage reference = input.scaled(output.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The filtered output must stay, on average, within one level of Qt's smooth scaling to
        // the same size.
        EXPECT_LT(meanAbsoluteDifference(output, reference), 1.0);
        const auto before = meanColour(input), after = meanColour(output);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[std::size_t(c)], before[std::size_t(c)], 1.0) << "channel " << c;
    }
}

TEST_F(Converter, BrightAddsToEveryChannelAndClamps) {
    const int values[] = {0, 3, 4, 5, 128, 250, 251, 255};
    QImage strip(8, 1, QImage::Format_RGB888);
    // Green runs opposite to red and blue is half of red, so the three channels reach the clamps
    // at different pixels. With −5, red 3, 4 and 5 all become 0, while +10 takes 250 and 251 to
    // 255.
    for (int x = 0; x < 8; ++x) strip.setPixelColor(x, 0, QColor(values[x], 255 - values[x], values[x] / 2));
    for (const int bright : {-5, 10, -255, 255}) {
        SCOPED_TRACE(bright);
        // The strip is saved again on every pass, because the previous pass overwrote the file
        // with its shifted result.
        saveBitmap24(strip, file("strip.bmp"));
        ASSERT_EQ(convert({"strip.bmp", QStringLiteral("/bright=%1").arg(bright), "/convert=strip.bmp"}).exitCode, 0);
        const QImage output(file("strip.bmp"));
        for (int x = 0; x < 8; ++x) {
            // Each channel plus the brightness, clamped to 0..255. With −255 every channel ends at
            // 0, and with +255 every channel ends at 255.
            const auto shifted = [&](int v) { return std::clamp(v + bright, 0, 255); };
            EXPECT_EQ(output.pixelColor(x, 0),
                      QColor(shifted(values[x]), shifted(255 - values[x]), shifted(values[x] / 2)))
                << "pixel " << x;
        }
    }
}

TEST_F(Converter, SharpenRaisesTheStepAtAnEdgeByTheDocumentedStrength) {
    // A vertical edge between columns 7 and 8. With the documented unsharp mask the pixels beside the
    // edge move apart by strength / 20 × (value − 3 × 3 blur); pixels two columns away keep their value.
    struct Case {
        int bright, sharpen, left, right, besideLeft, besideRight;
    };
    // The expected numbers fit a blur of (left + 2 × centre + right) / 4 across the edge. At
    // strength 10, column 7 blurs to (80 + 2 × 80 + 160) / 4 = 100 and becomes 80 + 0.5 × (80 −
    // 100) = 70, while column 8 blurs to 140 and becomes 170. Strength 99 overshoots to −19 and
    // 259, which clamp to 0 and 255.
    const Case cases[] = {
        {0, 10, 80, 160, 70, 170},
        {0, 40, 80, 160, 40, 200},
        {0, 99, 80, 160, 0, 255},
        // Brightness first: 180 | 255 (clamped), then 180 + 2 × (180 − 198.75).
        {100, 40, 80, 200, 143, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharpen);
        QImage edge(16, 8, QImage::Format_RGB888);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 8; ++y)
                edge.setPixelColor(x, y, x < 8 ? QColor(c.left, c.left, c.left) : QColor(c.right, c.right, c.right));
        saveBitmap24(edge, file("edge.bmp"));
        QStringList arguments = {"edge.bmp", QStringLiteral("/sharpen=%1").arg(c.sharpen), "/convert=edge.bmp"};
        // /bright comes after /sharpen and after /convert on the command line, yet the expected
        // values apply brightness first, so the order of the options does not set the order of the
        // steps.
        if (c.bright) arguments << QStringLiteral("/bright=%1").arg(c.bright);

        ASSERT_EQ(convert(arguments).exitCode, 0);

        const QImage output(file("edge.bmp"));
        // Columns two or more away from the edge see a flat neighbourhood, so they keep the
        // brightened and clamped flat value exactly.
        const int flatLeft = std::clamp(c.left + c.bright, 0, 255), flatRight = std::clamp(c.right + c.bright, 0, 255);
        for (int y = 0; y < 8; ++y) {
            for (int x : {0, 3, 6}) EXPECT_EQ(output.pixelColor(x, y).green(), flatLeft) << x << "," << y;
            for (int x : {9, 12, 15}) EXPECT_EQ(output.pixelColor(x, y).green(), flatRight) << x << "," << y;
            // Green is read because all three channels are equal here. The tolerance of one level
            // allows for rounding, such as the 142.5 of the brightened case.
            EXPECT_NEAR(output.pixelColor(7, y).green(), c.besideLeft, 1) << "row " << y;
            EXPECT_NEAR(output.pixelColor(8, y).green(), c.besideRight, 1) << "row " << y;
        }
    }
}

TEST_F(Converter, ReadsAndWritesJpegTiffAndOtherBitmapsAndLeavesAnotherInputAlone) {
    // The test is skipped, not failed, when the formats module is not installed beside the
    // converter.
    if (!hasFormatsModule()) GTEST_SKIP() << "this converter is built without its module for other formats";
    const QImage input = photoLike(96, 64);
    saveBitmap24(input, file("in.bmp"));
    const QByteArray original = fileBytes(file("in.bmp"));

    // Each format is reached by converting the previous output, so the one lossy JPEG step feeds
    // both the TIFF and the final bitmap.
    ASSERT_EQ(convert({"in.bmp", "/convert=out.jpg"}).exitCode, 0);
    ASSERT_EQ(convert({"out.jpg", "/convert=out.tif"}).exitCode, 0);
    ASSERT_EQ(convert({"out.tif", "/convert=back.bmp"}).exitCode, 0);

    // The input bitmap must be left untouched when the output is another file.
    EXPECT_EQ(fileBytes(file("in.bmp")), original);
    EXPECT_TRUE(fileBytes(file("out.jpg")).startsWith("\xff\xd8"));
    EXPECT_TRUE(fileBytes(file("out.tif")).startsWith("II*") || fileBytes(file("out.tif")).startsWith("MM"));
    EXPECT_EQ(bitmapHeader(file("back.bmp")).bitsPerPixel, 24);
    const QImage back(file("back.bmp"));
    ASSERT_EQ(back.size(), input.size());
    EXPECT_LT(meanAbsoluteDifference(back, input), 3.0);  // one JPEG generation

    // A palette bitmap goes through the general reader and comes out as the same pixels in 24 bits.
    const QImage palette = input.convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(palette.save(file("palette.bmp"), "BMP"));
    // Qt must really have written an 8-bit bitmap, or the general reader would not be exercised.
    ASSERT_EQ(bitmapHeader(file("palette.bmp")).bitsPerPixel, 8);
    ASSERT_EQ(convert({"palette.bmp", "/convert=palette.bmp"}).exitCode, 0);
    EXPECT_EQ(bitmapHeader(file("palette.bmp")).bitsPerPixel, 24);
    // The result is compared with the palette picture rather than the input, so colour lost in the
    // quantisation to 8 bits does not count.
    EXPECT_EQ(QImage(file("palette.bmp")).convertToFormat(QImage::Format_RGB888),
              palette.convertToFormat(QImage::Format_RGB888));
}

TEST_F(Converter, WithoutItsModuleConvertsBitmapsAndRefusesOtherFormatsClearly) {
    // The program alone, without the module that reads and writes the other formats beside it.
    QDir(dir.path()).mkdir("alone");
    // The program is copied alone into its own folder under the name i_view32.exe, so nothing
    // matching imageconv-qt* lies beside it.
    const QString program = file("alone/i_view32.exe");
    ASSERT_TRUE(QFile::copy(converter(), program));
    saveBitmap24(photoLike(32, 32), file("in.bmp"));

    // Bitmap to bitmap needs no module, the filtered enlargement included.
    EXPECT_EQ(runTool(program, {"in.bmp", "/resize=(200p,200p)", "/resample", "/convert=in.bmp"}, dir.path()).exitCode,
              0);
    EXPECT_EQ(QImage(file("in.bmp")).size(), QSize(64, 64));

    const ToolRun run = runTool(program, {"in.bmp", "/convert=out.jpg"}, dir.path());
    // Asking for JPEG fails with status 1 and exactly one line naming the module, and no output
    // file is created.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("need the module")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_FALSE(QFileInfo::exists(file("out.jpg")));
}

TEST_F(Converter, AFailureLeavesEveryFileAsItWasWithOneLineAndAFailureStatus) {
    saveBitmap24(photoLike(64, 64), file("in.bmp"));
    writeBytes(file("garbage.bmp"), "BM this is not a picture at all");
    QByteArray truncated = fileBytes(file("in.bmp"));
    // Dropping the last 500 bytes of the 12342-byte bitmap cuts into the pixel rows and leaves the
    // header intact.
    truncated.chop(500);
    writeBytes(file("truncated.bmp"), truncated);
    // A directory named like a bitmap, so that this output cannot be created.
    QDir(dir.path()).mkdir("folder.bmp");

    // Every case must be refused. They cover unknown options, out-of-range or non-numeric values,
    // a repeated option, a missing /convert or input, and two inputs. They also cover an
    // unsupported extension, output into a missing folder or onto a directory, and inputs that are
    // missing, not a picture or cut short.
    const QStringList cases[] = {
        {"in.bmp", "/bogus", "/convert=in.bmp"},
        {"in.bmp", "/bright=300", "/convert=in.bmp"},
        {"in.bmp", "/bright=ten", "/convert=in.bmp"},
        {"in.bmp", "/sharpen=0", "/convert=in.bmp"},
        {"in.bmp", "/sharpen=100", "/convert=in.bmp"},
        {"in.bmp", "/resize=(0,5)", "/convert=in.bmp"},
        {"in.bmp", "/resize=200p", "/convert=in.bmp"},
        {"in.bmp", "/resize=(65535,65535)", "/convert=in.bmp"},  // more than a bitmap file holds
        {"in.bmp", "/resample=1", "/convert=in.bmp"},
        {"in.bmp", "/bright=-5", "/bright=-5", "/convert=in.bmp"},
        {"in.bmp", "/resample"},
        {"in.bmp", "/convert=in.png"},
        {"in.bmp", "in.bmp", "/convert=in.bmp"},
        {"/resample", "/convert=in.bmp"},
        {"missing.bmp", "/convert=in.bmp"},
        {"in.bmp", "/convert=missing/in.bmp"},
        {"in.bmp", "/convert=folder.bmp"},
        {"garbage.bmp", "/resize=(200p,200p)", "/convert=garbage.bmp"},
        {"truncated.bmp", "/resize=(200p,200p)", "/resample", "/convert=truncated.bmp"},
    };
    // The names and bytes are recorded after every fixture exists, the folder included. Each
    // refused run must leave both exactly as they were.
    const QStringList files = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    std::map<QString, QByteArray> contents;
    for (const QString& name : files) contents[name] = fileBytes(file(name));

    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun run = convert(arguments);

        EXPECT_NE(run.exitCode, 0);
        // The message is one line, prefixed with the program name and ended by a newline.
        EXPECT_TRUE(run.err.startsWith("i_view32: ")) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith('\n'));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
        for (const auto& [name, bytes] : contents) EXPECT_EQ(fileBytes(file(name)), bytes) << qPrintable(name);
    }
}

// Help goes to standard output with status 0. It must mention every option, the filter's name, the
// sharpen formula and the three extensions.
TEST_F(Converter, HelpDescribesEveryOption) {
    const ToolRun run = convert({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty());
    for (const char* text : {"/ini=DIR", "/resize=(W,H)", "/resize=(Np,Np)", "/resample", "Lanczos", "/bright=N",
                             "/sharpen=N", "v + N/20 * (v - blur)", "/convert=OUTPUT", ".bmp", ".jpg", ".tif"})
        EXPECT_TRUE(run.out.contains(text)) << text;
}

}  // namespace
}  // namespace ts::test
