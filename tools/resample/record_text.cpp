/*
 * Builds the record file's text. It writes a fixed first line and a [Record] section of the
 * compiled settings, then one section per source in a fixed order: imagery, further imagery, mask,
 * water. addLine ends every line with CR LF, and each source section is preceded by an empty line.
 */
#include "record_text.h"

#include <charconv>

namespace resample {

namespace {

std::string numberText(double value) {
    char buffer[40];
    // With no format or precision, to_chars writes the shortest text that reads back as the same
    // double, e.g. 0.1 as "0.1" and 30.0 as "30".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest exact form
    return std::string(buffer, result.ptr);
}

void addLine(std::string& text, const std::string& line) { text += line + "\r\n"; }

void addSource(std::string& text, const char* section, const RecordSource& source) {
    addLine(text, "");
    addLine(text, std::string("[") + section + "]");
    addLine(text, "SourceFile = " + source.sourceFile);
    addLine(text, "ulxMap = " + numberText(source.ulxMap));
    addLine(text, "ulyMap = " + numberText(source.ulyMap));
    addLine(text, "Xdim = " + numberText(source.xdim));
    addLine(text, "Ydim = " + numberText(source.ydim));
    addLine(text, "Nrows = " + std::to_string(source.nrows));
    addLine(text, "Ncols = " + std::to_string(source.ncols));
    addLine(text, "Width = " + std::to_string(source.width));
    addLine(text, "Height = " + std::to_string(source.height));
    addLine(text, "BitsPerPixel = " + std::to_string(source.bitsPerPixel));
    addLine(text, "Checksum = " + source.checksum);
    // The whole year is the one picture of a block without seasons; its record stays as it was.
    if (!source.variation.empty() && source.variation != "All") addLine(text, "Variation = " + source.variation);
}

}  // namespace

std::string recordText(const Record& record) {
    std::string text;
    addLine(text, "TileScenery resample stand-in record 1");
    addLine(text, "");
    addLine(text, "[Record]");
    addLine(text, "ControlFile = " + record.controlFile);
    addLine(text, "Type = " + record.type);
    addLine(text, "DestBaseFileName = " + record.destBaseFileName);
    addLine(text, "CompressionQuality = " + std::to_string(record.compressionQuality));
    addLine(text, "LOD = " + record.lod);
    addLine(text, "NullValue = " + record.nullValue);
    // Written through numberText, so a channel of 2.0 appears as "2", whereas the land/water
    // channel is written as the text it was given, such as "2.0". Each channel line appears only
    // when its source does.
    if (record.mask) addLine(text, "Channel_BlendMask = " + numberText(record.blendMaskChannel));
    if (record.water) addLine(text, "Channel_LandWaterMask = " + record.landWaterMaskChannel);
    addSource(text, "Imagery", record.imagery);
    // Further pictures are numbered from 2: moreImagery[0] becomes [Imagery2] and moreImagery[1]
    // becomes [Imagery3].
    for (std::size_t k = 0; k < record.moreImagery.size(); ++k)
        addSource(text, ("Imagery" + std::to_string(k + 2)).c_str(), record.moreImagery[k]);
    if (record.mask) addSource(text, "Mask", *record.mask);
    if (record.water) addSource(text, "Water", *record.water);
    return text;
}

}  // namespace resample
