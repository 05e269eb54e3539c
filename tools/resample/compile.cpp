#include "compile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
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
    try {
        record.imagery = readBitmap(job.imagery);
        if (job.mask) record.mask = readMask(*job.mask);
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
