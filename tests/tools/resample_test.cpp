// The scenery-compiler stand-in, run as the batch file runs it: the real program, in the temp
// directory of a program directory, on control files written line by line as the build writes them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "bgl_record.h"
#include "core/platform/number_text.h"
#include "qt_print.h"
#include "tool_run.h"

namespace ts::test {
namespace {

QString resampleProgram() { return toolProgram("TS_RESAMPLE_PROGRAM", QStringLiteral(RESAMPLE_PROGRAM)); }

// Three control-file shapes. The first has one bitmap source. The second has a bitmap with its own
// mask copy beside it in temp. The third is a border block whose mask lives in source and whose
// lines use looser key spellings.
enum class Kind { singleSource, masked, border };

// One block as the build hands it to the control-file writers.
struct Block {
    // The defaults describe one zoom-15 block. Tests change kind, zoom, blockno and lon and leave
    // the rest.
    Kind kind = Kind::singleSource;
    QString basedir;
    int zoom = 15;
    int blockno = 0;
    int blockx = 17872;
    int blocky = 11360;
    int pixels = 64;  // the bitmap's own edge, as the control file must state it
    int compression = 85;
    double lon = 16.34765625;
    double lat = 48.22467264956519;
    double xdim = 0.087890625 / 64;
    // Negative here, but the control file always writes the absolute value, and the record is
    // expected to hold it positive.
    double ydim = -0.05845617751266 / 64;
    QString maskfile = "LO.tif";

    // The mask's own edge: the pictures of the Stand below.
    int maskEdge() const { return kind == Kind::border ? 16 : 32; }
    // Zoom and block number padded to six digits, giving 15_000000. A seven-digit number gives
    // 13_1000123, because the field width pads but never cuts.
    QString stem() const { return QStringLiteral("%1_%2").arg(zoom).arg(blockno, 6, 10, QLatin1Char('0')); }
    // Border blocks put a B into the record name, as in 13B_17872_11360.bgl.
    QString sep() const { return kind == Kind::border ? "B_" : "_"; }
    QString recordName() const {
        return integerText(zoom) + sep() + integerText(blockx) + "_" + integerText(blocky) + ".bgl";
    }
};

QString N(double v) { return numberText(v); }
const QString Q = "\"";

// The control file of each kind, line by line.
QStringList controlLines(const Block& b) {
    // The lines vary on purpose between kinds. Border blocks spell xdim and ydim in lower case,
    // write CompressionQuality= without spaces and point the mask at basedir\Source. Several keys
    // have no space after =. Mask pixel sizes scale by pixels / maskEdge, so a 32-pixel mask of a
    // 64-pixel block has pixels twice as large and covers the same ground.
    const QString bmpname = b.stem() + ".bmp";
    // Directories in the control file as a Windows build writes them: "\" and the letter case of the
    // control-file format, which differs from the directories' own ("BGLCache", "source").
    const QString destDir = "DestDir = " + Q + b.basedir + "\\bglcache" + Q;
    const QString destName = "DestBaseFileName = " + Q + integerText(b.zoom) + b.sep() + integerText(b.blockx) + "_" +
                             integerText(b.blocky) + Q;
    // Zooms 13 and 14 write their own LOD, zooms 15 and 16 both write 5,15, and any other zoom
    // writes no LOD line.
    const QString lod = b.zoom == 13 ? "LOD = 5,13" : b.zoom == 14 ? "LOD = 5,14" : "LOD = 5,15";
    const bool hasLod = b.zoom >= 13 && b.zoom <= 16;
    QStringList lines;
    if (b.kind == Kind::singleSource) {
        lines << "[Source]"
              << ""
              << "Type = BMP"
              << "SourceDir = " + Q + "." + Q << "SourceFile = " + Q + bmpname + Q << "Layer = Imagery"
              << "Variation = All"
              << "NullValue = 255,255,255"
              << "ulxMap = " + N(b.lon) << "ulyMap = " + N(b.lat) << "Nrows =" + N(b.pixels) << "Ncols =" + N(b.pixels)
              << "Xdim = " + N(std::abs(b.xdim)) << "Ydim = " + N(std::abs(b.ydim)) << "PixelIsPoint = 0"
              << "SamplingMethod = gaussian"
              << ""
              << "[Destination]"
              << "" << destDir << destName << "DestFileType = BGL"
              << "CompressionQuality =" + N(b.compression);
        if (hasLod) lines << lod;
        return lines;
    }
    const bool border = b.kind == Kind::border;
    lines << "[Source]"
          << ""
          << "Type = MultiSource"
          << "NumberOfSources = 2"
          << ""
          << "[Source1]"
          << ""
          << "Type = BMP"
          << "SourceDir = " + Q + "." + Q << "SourceFile = " + Q + bmpname + Q << "Layer = Imagery"
          << "Variation = All"
          << "NullValue = 255,255,255"
          << "ulxMap = " + N(b.lon) << "ulyMap = " + N(b.lat) << "Nrows =" + N(b.pixels) << "Ncols =" + N(b.pixels)
          << (border ? "xdim =" : "Xdim = ") + N(std::abs(b.xdim))
          << (border ? "ydim =" : "Ydim = ") + N(std::abs(b.ydim)) << "PixelIsPoint = 0"
          << "SamplingMethod = gaussian"
          << "Channel_BlendMask = 2.0"
          << ""
          << "[Source2]"
          << ""
          << "Type = TIFF"
          << "Layer = None" << (border ? "SourceDir = " + Q + b.basedir + "\\Source" + Q : "SourceDir = " + Q + "." + Q)
          << "SourceFile = " + (border ? b.maskfile : b.stem() + ".tif") << "ULXMAP =" + N(b.lon)
          << "ULYMap =" + N(b.lat) << "xdim =" + N(std::abs(b.xdim) * b.pixels / b.maskEdge())
          << "ydim =" + N(std::abs(b.ydim) * b.pixels / b.maskEdge()) << "Nrows =" + N(b.maskEdge())
          << "Ncols =" + N(b.maskEdge()) << "SamplingMethod = Gaussian"
          << ""
          << "[Destination]"
          << "" << destDir << destName << "DestFileType = BGL"
          << (border ? "CompressionQuality=" : "CompressionQuality =") + N(b.compression);
    if (hasLod) lines << lod;
    return lines;
}

// The value of a number as the control file carries it.
double written(double v) { return N(v).trimmed().toDouble(); }

QImage testBitmap(int edge, int seed) {
    QImage picture(edge, edge, QImage::Format_RGB888);
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x)
            picture.setPixelColor(x, y, QColor((x * 7 + seed) % 256, (y * 5) % 256, (x ^ y) % 256));
    return picture;
}

// A left-to-right ramp that is the same in every row, from 0 at the left to 247 at column 31 of a
// 32-pixel mask.
QImage testMask(int edge) {
    QImage mask(edge, edge, QImage::Format_Grayscale8);
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) mask.setPixel(x, y, qRgb(x * 255 / edge, x * 255 / edge, x * 255 / edge));
    return mask;
}

// A program directory with temp/, BGLCache/ and source/ in their own spelling, the block's bitmap
// and mask copy in temp and a side mask in source.
class Stand : public ::testing::Test {
public:
    void SetUp() override {
        QDir base(dir.path());
        base.mkpath("temp");
        base.mkpath("BGLCache");
        base.mkpath("source");
        // On a machine whose separator is "/", this makes the DestDir line join a slash path to a
        // backslash and the lower-case bglcache, and the program must still find BGLCache.
        block.basedir = QDir::toNativeSeparators(dir.path());
    }

    QString temp(const QString& name) const { return dir.filePath("temp/" + name); }
    QString cache(const QString& name) const { return dir.filePath("BGLCache/" + name); }

    // Each line, the last one included, ends with ending. The program requires CR LF, as the last
    // check of RefusesAControlFileWithABadValueOrLine shows.
    void writeControl(const QStringList& lines, const QString& ending = "\r\n") const {
        writeBytes(temp(block.stem() + ".inf"), (lines.join(ending) + ending).toLocal8Bit());
    }

    // The pictures the control file names.
    void writePictures() const {
        saveBitmap24(bitmap, temp(block.stem() + ".bmp"));
        ASSERT_TRUE(mask.save(temp(block.stem() + ".tif"), "TIFF"));
        ASSERT_TRUE(sideMask.save(dir.filePath("source/" + block.maskfile), "TIFF"));
    }

    // Runs with temp as the working directory and only the control file's name as argument, so
    // SourceDir "." means temp.
    ToolRun compile() const { return runTool(resampleProgram(), {block.stem() + ".inf"}, dir.filePath("temp")); }

    QStringList records() const { return QDir(dir.filePath("BGLCache")).entryList(QDir::Files); }

    // A refusal is status 1 and one line that starts with the program name and the control-file
    // name and contains what. It must also leave BGLCache without any record.
    void expectRefused(const QString& what) const {
        const ToolRun run = compile();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(("resample: " + block.stem() + ".inf: ").toUtf8())) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(what.toUtf8())) << run.err.toStdString() << " lacks " << what.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(records().isEmpty()) << records().join(' ').toStdString();
    }

    QTemporaryDir dir;
    Block block;
    // The sizes match Block: a 64-pixel bitmap, the 32-pixel mask copy of masked blocks and the
    // 16-pixel side mask of border blocks.
    QImage bitmap = testBitmap(64, 0);
    QImage mask = testMask(32);
    QImage sideMask = testMask(16);
};

TEST_F(Stand, CompilesEachKindOfControlFileIntoARecordOfWhatItRead) {
    struct Case {
        const char* name;
        Kind kind;
        int zoom, blockno;
        const char* lod;
    };
    const Case cases[] = {
        {"single source, zoom 15", Kind::singleSource, 15, 0, "5,15"},
        {"single source, zoom 16", Kind::singleSource, 16, 12, "5,15"},
        {"single source without a level of detail", Kind::singleSource, 12, 3, ""},
        {"masked, zoom 15", Kind::masked, 15, 1, "5,15"},
        {"edge ring, zoom 13", Kind::border, 13, 1000123, "5,13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cache is cleared on each pass, because the record list must hold exactly this case's
        // record.
        for (const QString& name : records()) QFile::remove(cache(name));
        block.kind = c.kind;
        block.zoom = c.zoom;
        block.blockno = c.blockno;
        block.lon = -0.703125;  // west of Greenwich: "ulxMap = -0.703125"
        writePictures();
        writeControl(controlLines(block));

        const ToolRun run = compile();

        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        ASSERT_EQ(records(), QStringList{block.recordName()});
        QString fault;
        const auto record = resample::readBglRecord(cache(block.recordName()), &fault);
        ASSERT_TRUE(record) << fault.toStdString();
        EXPECT_EQ(record->controlFile, block.stem() + ".inf");
        EXPECT_EQ(record->type, c.kind == Kind::singleSource ? "BMP" : "MultiSource");
        EXPECT_EQ(record->destBaseFileName + ".bgl", block.recordName());
        EXPECT_EQ(record->compressionQuality, 85);
        // Zoom 16 comes out as 5,15 and zoom 12 with no LOD, as controlLines writes them.
        EXPECT_EQ(record->lod, c.lod);
        EXPECT_EQ(record->nullValue, "255,255,255");

        const resample::BglSource& imagery = record->imagery;
        EXPECT_EQ(imagery.sourceFile, block.stem() + ".bmp");
        EXPECT_EQ(imagery.ulxMap, -0.703125);
        EXPECT_EQ(imagery.ulyMap, written(block.lat));
        EXPECT_EQ(imagery.xdim, written(block.xdim));
        // The file carries the absolute ydim, so the record holds it positive.
        EXPECT_EQ(imagery.ydim, written(-block.ydim));
        EXPECT_EQ(imagery.nrows, bitmap.height());
        EXPECT_EQ(imagery.ncols, bitmap.width());
        EXPECT_EQ(QSize(imagery.width, imagery.height), bitmap.size());
        EXPECT_EQ(imagery.bitsPerPixel, 24);
        // The checksum is taken from the pixels, so it must match the picture the test saved.
        EXPECT_EQ(imagery.checksum, resample::bitmapChecksum(bitmap));

        ASSERT_EQ(record->mask.has_value(), c.kind != Kind::singleSource);
        if (!record->mask) continue;
        const bool border = c.kind == Kind::border;
        const QImage& expectedMask = border ? sideMask : mask;
        EXPECT_EQ(record->mask->sourceFile, border ? block.maskfile : block.stem() + ".tif");
        EXPECT_EQ(QSize(record->mask->width, record->mask->height), expectedMask.size());
        EXPECT_EQ(record->mask->checksum, resample::maskChecksum(expectedMask));
        EXPECT_EQ(record->mask->nrows, expectedMask.height());
        // The mask xdim is the bitmap's xdim scaled by pixels / maskEdge: 64 / 32 = 2 for masked
        // blocks and 64 / 16 = 4 for border blocks.
        EXPECT_EQ(record->mask->xdim, written(block.xdim * block.pixels / block.maskEdge()));
        EXPECT_EQ(record->mask->ulxMap, -0.703125);
        EXPECT_EQ(record->blendMaskChannel, 2.0);
    }
}

// The Indexed8 round trip leaves at most 256 colours, so the palette bitmap written later holds
// exactly the same pixels as the 24-bit one.
TEST_F(Stand, TheChecksumFollowsThePixelsNotTheFile) {
    // Few colours, so that a palette bitmap can hold the same pixels.
    bitmap =
        bitmap.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB888);
    writePictures();
    writeControl(controlLines(block));
    auto compiled = [&] {
        EXPECT_EQ(compile().exitCode, 0);
        const auto record = resample::readBglRecord(cache(block.recordName()));
        // An unreadable record yields an empty source, whose checksum then fails the comparisons.
        return record ? record->imagery : resample::BglSource{};
    };
    const resample::BglSource first = compiled();

    // The same pixels in a palette bitmap.
    ASSERT_TRUE(bitmap.convertToFormat(QImage::Format_Indexed8).save(temp(block.stem() + ".bmp"), "BMP"));
    const resample::BglSource palette = compiled();
    EXPECT_EQ(palette.bitsPerPixel, 8);
    EXPECT_EQ(palette.checksum, first.checksum);

    QImage changed = bitmap;
    // Changing one pixel must change the checksum.
    changed.setPixelColor(40, 9, QColor(1, 2, 3));
    saveBitmap24(changed, temp(block.stem() + ".bmp"));
    EXPECT_NE(compiled().checksum, first.checksum);
}

TEST_F(Stand, ReadsNumbersAndKeysInEveryFormTheyMayComeIn) {
    writePictures();
    QStringList lines = controlLines(block);
    // The variants are a leading dot, an upper-case key, no space after =, a lower-case key, a key
    // and = without spaces, and an exponent. All of them must parse to the expected doubles.
    lines.replaceInStrings(QRegularExpression("^ulxMap = .*"), "ulxMap = .5");
    lines.replaceInStrings(QRegularExpression("^ulyMap = .*"), "ULYMAP =-0.25");
    lines.replaceInStrings(QRegularExpression("^Xdim = .*"), "xdim = 0.0000214576721191406");
    lines.replaceInStrings(QRegularExpression("^Ydim = .*"), "Ydim=2E-05");
    writeControl(lines);

    ASSERT_EQ(compile().exitCode, 0);
    const auto record = resample::readBglRecord(cache(block.recordName()));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->imagery.ulxMap, 0.5);
    EXPECT_EQ(record->imagery.ulyMap, -0.25);
    EXPECT_EQ(record->imagery.xdim, 2.14576721191406e-05);
    EXPECT_EQ(record->imagery.ydim, 2e-05);
}

// Removes the n-th line (from 1) that starts with `start`.
QStringList without(QStringList lines, const QString& start, int nth = 1) {
    // Matches are counted from the top. If fewer than nth lines match, the list comes back
    // unchanged. In a masked file, SourceFile with nth 2 removes the line of [Source2].
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start) && --nth == 0) {
            lines.removeAt(i);
            break;
        }
    return lines;
}

TEST_F(Stand, RefusesAControlFileWithoutAKeyItNeeds) {
    struct Case {
        Kind kind;
        const char* line;
        int nth;
        const char* fault;
    };
    // Each case removes one line, and nth picks an occurrence in a later section. For example, the
    // first ydim = of a border file belongs to [Source1] and the second to [Source2].
    const Case cases[] = {
        {Kind::singleSource, "Type = ", 1, "[Source] Type missing"},
        {Kind::singleSource, "SourceDir = ", 1, "[Source] SourceDir missing"},
        {Kind::singleSource, "SourceFile = ", 1, "[Source] SourceFile missing"},
        {Kind::singleSource, "ulyMap = ", 1, "[Source] ulyMap missing"},
        {Kind::singleSource, "Ncols =", 1, "[Source] Ncols missing"},
        {Kind::singleSource, "Xdim = ", 1, "[Source] Xdim missing"},
        {Kind::singleSource, "NullValue = ", 1, "[Source] NullValue missing"},
        {Kind::singleSource, "[Destination]", 1, "[Destination] missing"},
        {Kind::singleSource, "DestDir = ", 1, "[Destination] DestDir missing"},
        {Kind::singleSource, "DestBaseFileName = ", 1, "[Destination] DestBaseFileName missing"},
        {Kind::singleSource, "DestFileType = ", 1, "[Destination] DestFileType missing"},
        {Kind::singleSource, "CompressionQuality =", 1, "[Destination] CompressionQuality missing"},
        {Kind::masked, "NumberOfSources = ", 1, "[Source] NumberOfSources missing"},
        {Kind::masked, "[Source1]", 1, "[Source] Type given twice"},  // its keys fall into [Source]
        {Kind::masked, "[Source2]", 1, "[Source1] Type given twice"},
        {Kind::masked, "Channel_BlendMask = ", 1, "[Source1] Channel_BlendMask missing"},
        {Kind::masked, "SourceFile = ", 2, "[Source2] SourceFile missing"},
        {Kind::border, "ULXMAP =", 1, "[Source2] ULXMAP missing"},
        {Kind::border, "ydim =", 2, "[Source2] ydim missing"},
        {Kind::border, "CompressionQuality=", 1, "[Destination] CompressionQuality missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        block.kind = c.kind;
        writePictures();
        writeControl(without(controlLines(block), c.line, c.nth));
        expectRefused(c.fault);
    }
}

TEST_F(Stand, RefusesAControlFileWithABadValueOrLine) {
    struct Case {
        Kind kind;
        const char* line;  // the line to replace, by its start
        const char* replacement;
        const char* fault;
    };
    const Case cases[] = {
        {Kind::singleSource, "Type = ", "Type = JPEG", "[Source] Type = JPEG"},
        {Kind::singleSource, "Xdim = ", "Xdim = abc", "[Source] Xdim = abc"},
        {Kind::singleSource, "Ydim = ", "Ydim = 1.0.0", "[Source] Ydim = 1.0.0"},
        {Kind::singleSource, "Ydim = ", "Ydim = 0", "[Source] Ydim = 0"},
        {Kind::singleSource, "ulxMap = ", "ulxMap = 200", "[Source] ulxMap = 200"},
        {Kind::singleSource, "ulyMap = ", "ulyMap = nan", "[Source] ulyMap = nan"},
        {Kind::singleSource, "Nrows =", "Nrows = 20.5", "[Source] Nrows = 20.5"},
        {Kind::singleSource, "NullValue = ", "NullValue = 255,255", "[Source] NullValue = 255,255"},
        {Kind::singleSource, "Layer = ", "Layer = None", "[Source] Layer = None"},
        {Kind::singleSource, "SourceFile = ", "SourceFile = \"\"", "[Source] SourceFile"},
        {Kind::singleSource, "CompressionQuality =", "CompressionQuality = 0", "[Destination] CompressionQuality = 0"},
        {Kind::singleSource, "LOD = ", "LOD = 15,5", "[Destination] LOD = 15,5"},
        {Kind::singleSource, "LOD = ", "LOD = 5,13124279040", "[Destination] LOD = 5,13124279040"},
        {Kind::singleSource, "DestFileType = ", "DestFileType = XYZ", "[Destination] DestFileType = XYZ"},
        {Kind::singleSource, "DestBaseFileName = ", "DestBaseFileName = \"..\\15_1_2\"",
         "[Destination] DestBaseFileName"},
        {Kind::masked, "NumberOfSources = ", "NumberOfSources = 3", "[Source] NumberOfSources = 3"},
        {Kind::masked, "Type = TIFF", "Type = BMP", "[Source2] Type = BMP"},
        {Kind::singleSource, "Variation = ", "Variation All", "line 7 is neither"},
        {Kind::singleSource, "Xdim = ", "Xdim = 1\r\nXDIM = 2", "[Source] XDIM given twice"},
        {Kind::singleSource, "[Destination]", "[Source]", "[Source] given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        block.kind = c.kind;
        writePictures();
        QStringList lines = controlLines(block);
        for (QString& line : lines)
            if (line.startsWith(c.line)) {
                line = c.replacement;
                break;
            }
        writeControl(lines);
        expectRefused(c.fault);
    }
    // Lines must end with CR LF, as the build writes them.
    writeControl(controlLines(block), "\n");
    expectRefused("line 1 does not end with CR LF");
}

TEST_F(Stand, RefusesAMissingOrWrongPictureOrDestination) {
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(Stand&)> spoil;
        QString fault;
    };
    // Each case first writes a correct directory and then spoils one thing. An ASSERT inside a
    // lambda ends only that lambda.
    const std::vector<Case> cases = {
        {"no bitmap", Kind::singleSource, [](Stand& s) { QFile::remove(s.temp(s.block.stem() + ".bmp")); },
         "[Source] SourceFile = 15_000000.bmp: no such file"},
        {"a JPEG for the bitmap", Kind::singleSource,
         [](Stand& s) { ASSERT_TRUE(s.bitmap.save(s.temp(s.block.stem() + ".bmp"), "JPEG")); },
         "[Source] SourceFile = 15_000000.bmp: "},
        {"a truncated bitmap", Kind::singleSource,
         [](Stand& s) {
             QByteArray bytes = fileBytes(s.temp(s.block.stem() + ".bmp"));
             bytes.chop(100);
             writeBytes(s.temp(s.block.stem() + ".bmp"), bytes);
         },
         "[Source] SourceFile = 15_000000.bmp: "},
        {"no mask copy", Kind::masked, [](Stand& s) { QFile::remove(s.temp(s.block.stem() + ".tif")); },
         "[Source2] SourceFile = 15_000000.tif: no such file"},
        {"a bitmap for the mask", Kind::masked,
         [](Stand& s) { ASSERT_TRUE(s.mask.save(s.temp(s.block.stem() + ".tif"), "BMP")); },
         "[Source2] SourceFile = 15_000000.tif: "},
        {"no side mask", Kind::border, [](Stand& s) { QFile::remove(s.dir.filePath("source/LO.tif")); },
         "[Source2] SourceFile = LO.tif: no such file"},
        {"no BGL cache", Kind::singleSource, [](Stand& s) { QDir(s.dir.filePath("BGLCache")).removeRecursively(); },
         "[Destination] DestDir = "},
        {"no control file", Kind::singleSource, [](Stand& s) { QFile::remove(s.temp(s.block.stem() + ".inf")); },
         "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block.kind = c.kind;
        // BGLCache is recreated on every pass, because one case deletes it.
        QDir(dir.path()).mkpath("BGLCache");
        writePictures();
        writeControl(controlLines(block));
        c.spoil(*this);
        expectRefused(c.fault);
    }
}

TEST_F(Stand, RefusesSizesThatAreNotThePicturesOwnAndMasksThatDoNotCoverTheImagery) {
    // Each case edits the lines of a right control file: (index, new line).
    struct Case {
        const char* name;
        Kind kind;
        std::function<QList<std::pair<int, QString>>(const Block&)> edits;
        const char* fault;
    };
    // Edits address lines by their index in controlLines. Indices 10 and 11 are Nrows and Ncols of
    // a single source. Indices 29 to 34 are ULXMAP, ULYMap, xdim, ydim, Nrows and Ncols of
    // [Source2] in both masked and border files. Any change to the order in controlLines moves
    // these indices.
    const std::vector<Case> cases = {
        {"rows and columns of the bitmap before it was enlarged", Kind::singleSource,
         [](const Block& b) {
             return QList<std::pair<int, QString>>{{10, "Nrows =" + N(b.pixels / 2)},
                                                   {11, "Ncols =" + N(b.pixels / 2)}};
         },
         "[Source] Nrows = 32, Ncols = 32: 15_000000.bmp is 64 x 64 pixels"},
        {"mask rows and columns that are not the mask's, covering the imagery all the same", Kind::masked,
         [](const Block& b) {
             // 64 mask pixels of half the size would cover the block just as well, but the file
             // has only 32, so the stated size is refused.
             return QList<std::pair<int, QString>>{{31, "xdim =" + N(std::abs(b.xdim) * b.pixels / 64)},
                                                   {32, "ydim =" + N(std::abs(b.ydim) * b.pixels / 64)},
                                                   {33, "Nrows =" + N(64)},
                                                   {34, "Ncols =" + N(64)}};
         },
         "[Source2] Nrows = 64, Ncols = 64: 15_000000.tif is 32 x 32 pixels"},
        {"a mask whose pixel size is the block's divided by its columns", Kind::masked,
         [](const Block& b) {
             // Dividing by the mask's columns instead of scaling by pixels / maskEdge makes the
             // mask pixels 64 times too small. The 32-pixel mask then spans the width of a single
             // bitmap pixel.
             return QList<std::pair<int, QString>>{{31, "xdim =" + N(std::abs(b.xdim) / b.maskEdge())},
                                                   {32, "ydim =" + N(std::abs(b.ydim) / b.maskEdge())}};
         },
         "[Source2] covers"},
        {"a side mask two pixels west", Kind::border,
         [](const Block& b) {
             // Two bitmap pixels west, beyond the one-pixel allowance.
             return QList<std::pair<int, QString>>{{29, "ULXMAP =" + N(b.lon - 2 * b.xdim)}};
         },
         "[Source2] covers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block.kind = c.kind;
        writePictures();
        QStringList lines = controlLines(block);
        for (const auto& [index, line] : c.edits(block)) lines[index] = line;
        writeControl(lines);
        expectRefused(c.fault);
    }
    // Within one pixel is close enough: the numbers carry 15 digits.
    block.kind = Kind::masked;
    writePictures();
    QStringList lines = controlLines(block);
    // Half a bitmap pixel east, which is within the allowance. Index 29 is ULXMAP of [Source2].
    lines[29] = "ULXMAP =" + N(block.lon + block.xdim / 2);
    writeControl(lines);
    const ToolRun run = compile();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// The control file of a block that water reaches: its land/water mask (the bitmap's size, beside
// it) as a source of its own after the bitmap and any blend mask, named by Channel_LandWaterMask.
QStringList withWater(const Block& b, QStringList lines) {
    const QStringList water = {"Type = TIFF",
                               "Layer = None",
                               "SourceDir = \".\"",
                               "SourceFile = " + b.stem() + "_water.tif",
                               "ULXMAP =" + N(b.lon),
                               "ULYMap =" + N(b.lat),
                               "xdim =" + N(std::abs(b.xdim)),
                               "ydim =" + N(std::abs(b.ydim)),
                               "Nrows =" + N(b.pixels),
                               "Ncols =" + N(b.pixels),
                               "SamplingMethod = Gaussian"};
    // Index of the blank line before [Destination]. Inserting the water source here keeps that
    // blank line in front of [Destination].
    const qsizetype destination = lines.indexOf("[Destination]") - 1;
    // A single-source file becomes MultiSource with two sources. Its original keys, taken from
    // after [Source] and its blank line, move into [Source1] along with Channel_LandWaterMask =
    // 2.0. The water mask becomes [Source2].
    if (b.kind == Kind::singleSource) {
        return QStringList{"[Source]", "", "Type = MultiSource", "NumberOfSources = 2", "", "[Source1]", ""} +
               lines.mid(2, destination - 2) + QStringList{"Channel_LandWaterMask = 2.0", "", "[Source2]", ""} + water +
               lines.mid(destination);
    }
    // A file that already has two sources counts three, names the water as channel 3.0 right after
    // Channel_BlendMask and appends it as [Source3].
    lines.replaceInStrings("NumberOfSources = 2", "NumberOfSources = 3");
    lines.insert(lines.indexOf("Channel_BlendMask = 2.0") + 1, "Channel_LandWaterMask = 3.0");
    const qsizetype end = lines.indexOf("[Destination]") - 1;
    return lines.mid(0, end) + QStringList{"", "[Source3]", ""} + water + lines.mid(end);
}

QImage testWater(int edge) {
    QImage mask(edge, edge, QImage::Format_Grayscale8);
    // Rows above half the edge get one value and rows below it another.
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) mask.setPixel(x, y, qRgb(y < edge / 2 ? 0 : 255, 0, 0));
    return mask.convertToFormat(QImage::Format_Grayscale8);
}

TEST_F(Stand, CompilesALandWaterMaskBesideTheBitmapAndTheBlendMask) {
    // The water mask has the bitmap's edge, which matches the xdim, ydim, Nrows and Ncols that
    // withWater writes for it.
    const QImage water = testWater(block.pixels);
    for (const Kind kind : {Kind::singleSource, Kind::masked, Kind::border}) {
        SCOPED_TRACE(int(kind));
        for (const QString& name : records()) QFile::remove(cache(name));
        block.kind = kind;
        writePictures();
        ASSERT_TRUE(water.save(temp(block.stem() + "_water.tif"), "TIFF"));
        writeControl(withWater(block, controlLines(block)));

        const ToolRun run = compile();
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto record = resample::readBglRecord(cache(block.recordName()));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->type, "MultiSource");
        EXPECT_EQ(record->mask.has_value(), kind != Kind::singleSource);
        ASSERT_TRUE(record->water.has_value());
        // A single source names the water mask as 2.0, and the two other kinds name it as 3.0.
        EXPECT_EQ(record->landWaterMaskChannel, kind == Kind::singleSource ? "2.0" : "3.0");
        EXPECT_EQ(record->water->sourceFile, block.stem() + "_water.tif");
        EXPECT_EQ(QSize(record->water->width, record->water->height), water.size());
        EXPECT_EQ(record->water->checksum, resample::maskChecksum(water));
        if (record->mask) {
            EXPECT_EQ(record->blendMaskChannel, 2.0);
        }
    }
}

TEST_F(Stand, RefusesAMaskChannelOfASourceOrChannelThatIsNotThere) {
    // Channel values read as source.channel. 2.1 asks for channel 1 of a one-channel mask, so
    // channels count from 0, and 1.0 names the imagery itself. With three sources, pointing the
    // water channel at 2.0 leaves [Source3] unnamed.
    const struct {
        Kind kind;
        const char* line;
        const char* replacement;
        const char* fault;
    } cases[] = {
        {Kind::singleSource, "Channel_LandWaterMask", "Channel_LandWaterMask = 3.0",
         "[Source1] Channel_LandWaterMask = 3.0: no such mask source (sources 2 to 2)"},
        {Kind::singleSource, "Channel_LandWaterMask", "Channel_LandWaterMask = 1.0",
         "[Source1] Channel_LandWaterMask = 1.0: no such mask source"},
        {Kind::singleSource, "Channel_LandWaterMask", "Channel_LandWaterMask = 2.1",
         "[Source1] Channel_LandWaterMask = 2.1: 15_000000_water.tif has no channel 1 (it has 1)"},
        {Kind::singleSource, "Channel_LandWaterMask", "Channel_LandWaterMask = two",
         "[Source1] Channel_LandWaterMask = two: expected source.channel"},
        {Kind::singleSource, "Channel_LandWaterMask", "Channel_Other = 2.0", "[Source1] Channel_BlendMask missing"},
        {Kind::masked, "Channel_LandWaterMask", "Channel_LandWaterMask = 2.0",
         "[Source3] is named by neither Channel_BlendMask nor Channel_LandWaterMask"},
        {Kind::masked, "NumberOfSources", "NumberOfSources = 4", "[Source] NumberOfSources = 4: [Source4] missing"},
        {Kind::masked, "NumberOfSources", "NumberOfSources = 9", "[Source] NumberOfSources = 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        block.kind = c.kind;
        writePictures();
        // The water mask is written on every pass and is removed only for the last check below.
        ASSERT_TRUE(testWater(block.pixels).save(temp(block.stem() + "_water.tif"), "TIFF"));
        QStringList lines = withWater(block, controlLines(block));
        for (QString& line : lines)
            if (line.startsWith(c.line)) {
                line = c.replacement;
                break;
            }
        writeControl(lines);
        expectRefused(c.fault);
    }
    // A water mask that is not there.
    block.kind = Kind::masked;
    writePictures();
    // A correct control file that names a water mask which does not exist.
    QFile::remove(temp(block.stem() + "_water.tif"));
    writeControl(withWater(block, controlLines(block)));
    expectRefused("[Source3] SourceFile = 15_000000_water.tif: no such file");
}

// Help exits with status 0, and status 2 follows when there is no control file or more than one.
TEST_F(Stand, SaysWhatItStandsInForAndWantsOneControlFile) {
    const ToolRun help = runTool(resampleProgram(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Stands in for the scenery compiler"));
    EXPECT_TRUE(help.out.contains("SDK"));
    EXPECT_EQ(runTool(resampleProgram(), {}).exitCode, 2);
    EXPECT_EQ(runTool(resampleProgram(), {"a.inf", "b.inf"}).exitCode, 2);
}

// Text that is no record must fail to parse and set a fault, and a path that does not exist must
// fail to read.
TEST(BglRecord, RefusesAFileThatIsNoRecord) {
    QString fault;
    EXPECT_FALSE(resample::parseBglRecord("BGL\x01\x02 binary scenery", &fault));
    EXPECT_FALSE(fault.isEmpty());
    EXPECT_FALSE(resample::readBglRecord("/no/such/record.bgl", &fault));
}

}  // namespace
}  // namespace ts::test
