/*
 * Turns one control file into a written record. controlText reads the file's bytes,
 * ControlFile::parse and readCompileJob check its keys, and compile then confirms that DestDir
 * exists and that each mask covers each bitmap by its stated georeference. Next it reads every
 * bitmap and mask for its size, depth and pixel checksum, and checks the stated Nrows and Ncols
 * against what was read. The record's text is built and written only after all of that succeeds.
 * Each fault leaves as a CompileError naming the section and key; running out of memory while
 * reading becomes one too.
 */
#include "compile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "bitmap_pixels.h"
#include "bmp_file.h"
#include "compile_error.h"
#include "compile_job.h"
#include "control_file.h"
#include "convert_error.h"
#include "file_io.h"
#include "native_text.h"
#include "path_resolve.h"
#include "pixel_checksum.h"
#include "text.h"
#include "tiff_file.h"

namespace resample {

namespace {

std::string located(const ControlSource& source) {
    // An empty resolved path, or one naming a directory, is reported as missing. The error_code
    // overload keeps is_directory from throwing, and a failed query counts as not a directory.
    const std::string path = resolvePath(source.sourceDir, source.sourceFile);
    std::error_code ignored;
    if (path.empty() || std::filesystem::is_directory(pathFromText(path), ignored))
        throw CompileError("[" + source.section + "] SourceFile = " + source.sourceFile +
                           ": no such file in SourceDir " + source.sourceDir);
    return path;
}

// Copies only what the control file states; the reader fills in width, height, bitsPerPixel and
// checksum from the picture itself.
RecordSource described(const ControlSource& source) {
    RecordSource result;
    result.sourceFile = source.sourceFile;
    result.ulxMap = source.ulxMap;
    result.ulyMap = source.ulyMap;
    result.xdim = source.xdim;
    result.ydim = source.ydim;
    result.nrows = source.nrows;
    result.ncols = source.ncols;
    result.variation = source.variation;
    return result;
}

std::string sourceFault(const ControlSource& source, const std::string& what) {
    return "[" + source.section + "] SourceFile = " + source.sourceFile + ": " + what;
}

// Checks the header's bits per pixel before decoding, so that a file of another kind gets a plain
// message and not a decoder fault. Any ConvertError raised while reading is rewrapped with the
// section and SourceFile.
RecordSource readBitmap(const ControlSource& source) {
    const std::string path = located(source);
    RecordSource result = described(source);
    try {
        const std::filesystem::path file = pathFromText(path);
        imageconv::PixelBuffer bytes = imageconv::readWholeFile(file);
        result.bitsPerPixel = imageconv::bitmapBitsPerPixel(bytes.data(), bytes.size());
        // A depth of 0 means the header is not a bitmap's.
        if (result.bitsPerPixel == 0) throw CompileError(sourceFault(source, path + " is not a Windows bitmap"));
        const BitmapPixels pixels = readBitmapPixels(bytes, file);
        result.width = pixels.width;
        result.height = pixels.height;
        result.checksum = pixels.checksum;
    } catch (const imageconv::ConvertError& error) {
        throw CompileError(sourceFault(source, error.what()));
    }
    return result;
}

// A mask source and the channel of it that a key names; the channel must be one of the picture's.
RecordSource readMask(const ControlSource& source, const ChannelRef& channel, const char* key) {
    const std::string path = located(source);
    RecordSource result = described(source);
    // The whole file is copied into a byte vector, which isTiff and readGreyTiff take.
    std::vector<std::uint8_t> bytes;
    try {
        const imageconv::PixelBuffer file = imageconv::readWholeFile(pathFromText(path));
        bytes.assign(file.data(), file.data() + file.size());
    } catch (const imageconv::ConvertError& error) {
        throw CompileError(sourceFault(source, "cannot read " + path + ": " + error.what()));
    }
    if (!isTiff(bytes)) throw CompileError(sourceFault(source, path + " is not a TIFF file"));
    GreyPicture mask;
    try {
        mask = readGreyTiff(bytes);
    } catch (const std::bad_alloc&) {
        // bad_alloc passes through unchanged so that compile's handler turns it into its memory
        // message, and not into a read fault naming this file.
        throw;
    } catch (const std::runtime_error& error) {
        throw CompileError(sourceFault(source, "cannot read " + path + ": " + error.what()));
    }
    result.width = mask.width;
    result.height = mask.height;
    result.bitsPerPixel = mask.depth;
    // Channels count from 0. A mask with 3 channels accepts channels 0 to 2, so "2.3" fails here
    // with "it has 3".
    if (channel.channel >= mask.channels)
        throw CompileError("[Source1] " + std::string(key) + " = " + channel.text + ": " + source.sourceFile +
                           " has no channel " + std::to_string(channel.channel) + " (it has " +
                           std::to_string(mask.channels) + ")");
    // Hashes the mask one row at a time, row y starting at element y * width of mask.pixels.
    PixelChecksum checksum;
    for (int y = 0; y < mask.height; ++y)
        checksum.addRow(mask.pixels.data() + std::size_t(y) * mask.width, std::size_t(mask.width));
    result.checksum = checksum.text();
    return result;
}

// The compiler places a source by its stated rows and columns: they must be the picture's own.
void checkStatedSize(const ControlSource& source, const RecordSource& read) {
    // Nrows is compared with the picture's height and Ncols with its width. For example, Nrows =
    // 512 and Ncols = 1024 pass only for a picture 1024 columns wide and 512 rows high.
    if (source.nrows != read.height || source.ncols != read.width)
        throw CompileError("[" + source.section + "] Nrows = " + std::to_string(source.nrows) +
                           ", Ncols = " + std::to_string(source.ncols) + ": " + source.sourceFile + " is " +
                           std::to_string(read.width) + " x " + std::to_string(read.height) +
                           " pixels (columns x rows)");
}

// A blend mask must lie over its imagery: the same corner and the same extent, to within one pixel
// of the imagery (the numbers carry 15 significant digits).
void checkMaskCovers(const ControlSource& imagery, const ControlSource& mask) {
    // Extents in degrees are pixel size times pixel count. The tolerance is one imagery pixel:
    // with Xdim 0.001 and 1000 columns the imagery is 1 degree wide, and a mask corner 0.0005 off
    // passes while one 0.002 off fails.
    const double width = imagery.xdim * imagery.ncols, height = imagery.ydim * imagery.nrows;
    const double maskWidth = mask.xdim * mask.ncols, maskHeight = mask.ydim * mask.nrows;
    const bool covers = std::abs(mask.ulxMap - imagery.ulxMap) <= imagery.xdim &&
                        std::abs(mask.ulyMap - imagery.ulyMap) <= imagery.ydim &&
                        std::abs(maskWidth - width) <= imagery.xdim && std::abs(maskHeight - height) <= imagery.ydim;
    if (!covers)
        throw CompileError("[" + mask.section + "] covers " + realText(maskWidth) + " x " + realText(maskHeight) +
                           " degrees from " + realText(mask.ulxMap) + ", " + realText(mask.ulyMap) +
                           ", but its imagery [" + imagery.section + "] covers " + realText(width) + " x " +
                           realText(height) + " degrees from " + realText(imagery.ulxMap) + ", " +
                           realText(imagery.ulyMap) + ": a blend mask must cover its imagery");
}

// Reads in 64 KiB chunks until fread returns 0. ferror then tells a read failure apart from the
// end of the file, and the file is closed before any throw.
std::string controlText(const std::filesystem::path& controlFile) {
    std::FILE* file = imageconv::openFile(controlFile, "rb");
    if (!file) throw CompileError(std::string("cannot open: ") + std::strerror(errno));
    std::string text;
    char buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw CompileError("cannot open: the file cannot be read");
    return text;
}

}  // namespace

// The order matters: parse, check keys, check the destination and coverage, then read the
// pictures, and write last. No output exists unless every step before the write succeeded.
Record compile(const std::filesystem::path& controlFile) {
    std::string fault;
    const auto file = ControlFile::parse(controlText(controlFile), fault);
    if (!file) throw CompileError(fault);
    const CompileJob job = readCompileJob(*file);

    const std::string destDir = resolvePath(std::string(), job.destDir);
    std::error_code ignored;
    // DestDir must already be a directory; nothing here creates it.
    if (destDir.empty() || !std::filesystem::is_directory(pathFromText(destDir), ignored))
        throw CompileError("[Destination] DestDir = " + job.destDir + ": no such directory");

    // The mask coverage checks need only the stated georeference, so they run before any picture
    // file is opened.
    std::vector<const ControlSource*> pictures{&job.imagery};
    for (const ControlSource& more : job.moreImagery) pictures.push_back(&more);
    Record record;
    record.controlFile = textFromPath(controlFile.filename());
    record.type = job.type;
    record.destBaseFileName = job.destBaseFileName;
    record.compressionQuality = job.compressionQuality;
    record.lod = job.lod;
    record.nullValue = job.nullValue;
    record.blendMaskChannel = job.blendMaskChannel;
    for (const ControlSource* picture : pictures) {
        if (job.mask) checkMaskCovers(*picture, *job.mask);
        if (job.water) checkMaskCovers(*picture, *job.water);
    }
    // An allocation failure anywhere in reading the pictures becomes one CompileError.
    try {
        record.imagery = readBitmap(job.imagery);
        checkStatedSize(job.imagery, record.imagery);
        for (const ControlSource& more : job.moreImagery) {
            record.moreImagery.push_back(readBitmap(more));
            checkStatedSize(more, record.moreImagery.back());
        }
        if (job.mask) {
            // readCompileJob sets job.mask only when blendChannel is set, and job.water only with
            // waterChannel, so these dereferences hold.
            record.mask = readMask(*job.mask, *job.blendChannel, "Channel_BlendMask");
            checkStatedSize(*job.mask, *record.mask);
        }
        if (job.water) {
            record.water = readMask(*job.water, *job.waterChannel, "Channel_LandWaterMask");
            record.landWaterMaskChannel = job.waterChannel->text;
            checkStatedSize(*job.water, *record.water);
        }
    } catch (const std::bad_alloc&) {
        throw CompileError("not enough memory for the pictures it names");
    }

    // The target is always DestDir joined with the base name and ".bgl"; readCompileJob has
    // rejected base names holding a slash or backslash, "." and "..".
    const std::string target = destDir + "/" + job.destBaseFileName + ".bgl";
    const std::string text = recordText(record);
    try {
        // Written under a temporary name, renamed when complete.
        imageconv::replaceFile(pathFromText(target), [&](std::FILE* out, const std::filesystem::path& temporary) {
            imageconv::writeAll(out, text.data(), text.size(), temporary);
        });
    } catch (const imageconv::ConvertError& error) {
        // A failed write is reported under [Destination], and no record is returned.
        throw CompileError("[Destination] " + std::string(error.what()));
    }
    return record;
}

}  // namespace resample
