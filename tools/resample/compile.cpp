#include "compile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <cmath>
#include <new>

#include "bmp_file.h"
#include "compile_error.h"
#include "compile_job.h"
#include "control_file.h"
#include "convert_error.h"
#include "file_io.h"
#include "image_file.h"
#include "path_resolve.h"

namespace resample {

namespace {

QString located(const ControlSource& source) {
    const QString path = resolvePath(source.sourceDir, source.sourceFile);
    if (path.isEmpty() || QFileInfo(path).isDir())
        throw CompileError(QStringLiteral("[%1] SourceFile = %2: no such file in SourceDir %3")
                               .arg(source.section, source.sourceFile, source.sourceDir));
    return path;
}

BglSource described(const ControlSource& source) {
    BglSource result;
    result.sourceFile = source.sourceFile;
    result.ulxMap = source.ulxMap;
    result.ulyMap = source.ulyMap;
    result.xdim = source.xdim;
    result.ydim = source.ydim;
    result.nrows = source.nrows;
    result.ncols = source.ncols;
    return result;
}

BglSource readBitmap(const ControlSource& source) {
    const QString path = located(source);
    BglSource result = described(source);
    try {
        const auto file = imageconv::pathFromUtf8(path.toStdString());
        imageconv::PixelBuffer bytes = imageconv::readWholeFile(file);
        result.bitsPerPixel = imageconv::bitmapBitsPerPixel(bytes.data(), bytes.size());
        if (result.bitsPerPixel == 0)
            throw CompileError(QStringLiteral("[%1] SourceFile = %2: %3 is not a Windows bitmap")
                                   .arg(source.section, source.sourceFile, path));
        const imageconv::Image image = imageconv::decodeImage(bytes, file, &imageconv::linkedFormats);
        result.width = image.width;
        result.height = image.height;
        PixelChecksum checksum;
        for (int y = 0; y < image.height; ++y) checksum.addRow(image.row(y), image.rowBytes());
        result.checksum = checksum.text();
    } catch (const imageconv::ConvertError& error) {
        throw CompileError(QStringLiteral("[%1] SourceFile = %2: %3")
                               .arg(source.section, source.sourceFile, QString::fromStdString(error.what())));
    }
    return result;
}

BglSource readMask(const ControlSource& source) {
    const QString path = located(source);
    BglSource result = described(source);
    QImageReader reader(path);
    if (reader.format().toLower() != "tiff")
        throw CompileError(
            QStringLiteral("[%1] SourceFile = %2: %3 is not a TIFF file").arg(source.section, source.sourceFile, path));
    const QImage mask = reader.read();
    if (mask.isNull())
        throw CompileError(QStringLiteral("[%1] SourceFile = %2: cannot read %3: %4")
                               .arg(source.section, source.sourceFile, path, reader.errorString()));
    result.width = mask.width();
    result.height = mask.height();
    result.bitsPerPixel = mask.depth();
    result.checksum = maskChecksum(mask);
    return result;
}

// The compiler places a source by its stated rows and columns: they must be the picture's own.
void checkStatedSize(const ControlSource& source, const BglSource& read) {
    if (source.nrows != read.height || source.ncols != read.width)
        throw CompileError(QStringLiteral("[%1] Nrows = %2, Ncols = %3: %4 is %5 x %6 pixels (columns x rows)")
                               .arg(source.section)
                               .arg(source.nrows)
                               .arg(source.ncols)
                               .arg(source.sourceFile)
                               .arg(read.width)
                               .arg(read.height));
}

// A blend mask must lie over its imagery: the same corner and the same extent, to within one pixel
// of the imagery (the numbers carry 15 significant digits).
void checkMaskCovers(const ControlSource& imagery, const ControlSource& mask) {
    const double width = imagery.xdim * imagery.ncols, height = imagery.ydim * imagery.nrows;
    const double maskWidth = mask.xdim * mask.ncols, maskHeight = mask.ydim * mask.nrows;
    const bool covers = std::abs(mask.ulxMap - imagery.ulxMap) <= imagery.xdim &&
                        std::abs(mask.ulyMap - imagery.ulyMap) <= imagery.ydim &&
                        std::abs(maskWidth - width) <= imagery.xdim && std::abs(maskHeight - height) <= imagery.ydim;
    if (!covers)
        throw CompileError(QStringLiteral("[%1] covers %2 x %3 degrees from %4, %5, but its imagery [%6] covers "
                                          "%7 x %8 degrees from %9, %10: a blend mask must cover its imagery")
                               .arg(mask.section)
                               .arg(maskWidth, 0, 'g', 15)
                               .arg(maskHeight, 0, 'g', 15)
                               .arg(mask.ulxMap, 0, 'g', 15)
                               .arg(mask.ulyMap, 0, 'g', 15)
                               .arg(imagery.section)
                               .arg(width, 0, 'g', 15)
                               .arg(height, 0, 'g', 15)
                               .arg(imagery.ulxMap, 0, 'g', 15)
                               .arg(imagery.ulyMap, 0, 'g', 15));
}

}  // namespace

BglRecord compile(const QString& controlFile) {
    QFile input(controlFile);
    if (!input.open(QIODevice::ReadOnly)) throw CompileError(QStringLiteral("cannot open: ") + input.errorString());
    QString fault;
    const auto file = ControlFile::parse(input.readAll(), fault);
    if (!file) throw CompileError(fault);
    const CompileJob job = readCompileJob(*file);

    const QString destDir = resolvePath(QString(), job.destDir);
    if (destDir.isEmpty() || !QFileInfo(destDir).isDir())
        throw CompileError(QStringLiteral("[Destination] DestDir = %1: no such directory").arg(job.destDir));

    BglRecord record;
    record.controlFile = QFileInfo(controlFile).fileName();
    record.type = job.type;
    record.destBaseFileName = job.destBaseFileName;
    record.compressionQuality = job.compressionQuality;
    record.lod = job.lod;
    record.nullValue = job.nullValue;
    record.blendMaskChannel = job.blendMaskChannel;
    if (job.mask) checkMaskCovers(job.imagery, *job.mask);
    try {
        record.imagery = readBitmap(job.imagery);
        checkStatedSize(job.imagery, record.imagery);
        if (job.mask) {
            record.mask = readMask(*job.mask);
            checkStatedSize(*job.mask, *record.mask);
        }
    } catch (const std::bad_alloc&) {
        throw CompileError(QStringLiteral("not enough memory for the pictures it names"));
    }

    const QString target = QDir(destDir).filePath(job.destBaseFileName + QStringLiteral(".bgl"));
    QSaveFile output(target);  // written under a temporary name, renamed when complete
    const QByteArray text = bglRecordText(record);
    if (!output.open(QIODevice::WriteOnly) || output.write(text) != text.size() || !output.commit())
        throw CompileError(QStringLiteral("[Destination] cannot write %1: %2").arg(target, output.errorString()));
    return record;
}

}  // namespace resample
