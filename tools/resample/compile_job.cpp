/*
 * Checks a parsed control file key by key and gathers a CompileJob. SectionReader wraps one
 * section and turns a missing, empty or malformed value into a CompileError naming the section and
 * key. readSource and readImagery read one source's keys. readCompileJob dispatches on Type:
 * either a single [Source], or [Source1] to [SourceN], which it sorts into bitmaps and masks and
 * whose channel references it cross-checks. It then runs checkVariations and reads [Destination].
 * The first fault throws.
 */
#include "compile_job.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <tuple>
#include <vector>

#include "compile_error.h"
#include "text.h"

namespace resample {

namespace {

// A number as the build writes it: "-" or nothing, digits with "." as the decimal point (a leading
// "0" before it optional), and perhaps an exponent ("2.14576721191406E-05").
std::optional<double> number(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    // The character filter rejects words such as "inf" or "nan" that from_chars would accept. A
    // "+" passes the filter but from_chars refuses it.
    for (const char c : bytes)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e'))
            return std::nullopt;
    double value = 0;
    // from_chars takes no leading "+", as the build writes none.
    const auto result = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    // Rejects trailing text such as "1.5-" and out-of-range values such as "1e999", which
    // from_chars reports as an error.
    if (result.ec != std::errc() || result.ptr != bytes.data() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

class SectionReader {
public:
    // The constructor throws when the section is absent, so every reader holds a non-null
    // section_.
    SectionReader(const ControlFile& file, const std::string& name) : name_(name), section_(file.section(name)) {
        if (!section_) throw CompileError("[" + name + "] missing");
    }

    std::string text(const char* key) const {
        const ControlFile::Entry* entry = section_->find(key);
        if (!entry) throw CompileError("[" + name_ + "] " + key + " missing");
        if (entry->value.empty()) throw CompileError("[" + name_ + "] " + key + " has no value");
        return entry->value;
    }

    // A file or directory name, in double quotes or bare.
    std::string name(const char* key) const {
        std::string value = text(key);
        // Strips one pair of enclosing quotes. A quoted empty name "" becomes empty and is
        // rejected, as is any quote left inside.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.empty() || contains(value, '"')) throw CompileError(bad(key, "not a file name"));
        return value;
    }

    double real(const char* key, double low, double high, const char* expected) const {
        const auto value = number(text(key));
        // Both bounds are inclusive.
        if (!value || *value < low || *value > high) throw CompileError(bad(key, expected));
        return *value;
    }

    int whole(const char* key, int low, int high) const {
        const auto value = number(text(key));
        // The floor test rejects fractions such as "3.5" but accepts "3E0" as 3. The bounds are
        // checked before the cast, so it always fits an int.
        if (!value || *value != std::floor(*value) || *value < low || *value > high)
            throw CompileError(
                bad(key, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high)));
        return static_cast<int>(*value);
    }

    // One of the given words, in any letter case; returned as the first spelling given.
    std::string word(const char* key, const std::vector<std::string>& allowed) const {
        // Returns the canonical spelling, so "bmp" yields "BMP"; readCompileJob's comparison of
        // job.type with "BMP" relies on this.
        const std::string value = text(key);
        for (const std::string& word : allowed)
            if (equalsIgnoringCase(value, word)) return word;
        throw CompileError(bad(key, "expected " + joined(allowed, " or ")));
    }

    std::string bad(const char* key, const std::string& expected) const {
        // Reads the value again through text, so a caller uses this only for a key that is present
        // and not empty.
        return "[" + name_ + "] " + key + " = " + text(key) + ": " + expected;
    }

    // True for a key that is present even if its value is empty.
    bool has(const char* key) const { return section_->find(key) != nullptr; }

private:
    std::string name_;
    const ControlFile::Section* section_;
};

// 1 << 20 is 1048576, the largest Nrows or Ncols accepted.
constexpr int largestEdge = 1 << 20;

// The georeference keys in the letter case the build writes them: the bitmap source and the mask
// source spell them differently.
struct GeoKeys {
    const char* ulx;
    const char* uly;
    const char* xdim;
    const char* ydim;
};
// Section::find ignores letter case, so these spellings shape only the error messages, not which
// lines match.
constexpr GeoKeys bitmapKeys{"ulxMap", "ulyMap", "Xdim", "Ydim"};
constexpr GeoKeys maskKeys{"ULXMAP", "ULYMap", "xdim", "ydim"};

ControlSource readSource(const SectionReader& reader, const std::string& section, const std::string& type,
                         const GeoKeys& keys) {
    ControlSource source;
    source.section = section;
    source.type = reader.word("Type", {type});
    source.sourceDir = reader.name("SourceDir");
    source.sourceFile = reader.name("SourceFile");
    source.ulxMap = reader.real(keys.ulx, -180, 180, "expected a longitude from -180 to 180");
    source.ulyMap = reader.real(keys.uly, -90, 90, "expected a latitude from -90 to 90");
    // The lower bound 1e-300 rejects zero and negative sizes.
    source.xdim = reader.real(keys.xdim, 1e-300, 360, "expected a pixel width above 0 degrees");
    source.ydim = reader.real(keys.ydim, 1e-300, 180, "expected a pixel height above 0 degrees");
    source.nrows = reader.whole("Nrows", 1, largestEdge);
    source.ncols = reader.whole("Ncols", 1, largestEdge);
    // SamplingMethod must be present with a value; its value is not kept.
    reader.text("SamplingMethod");
    return source;
}

ControlSource readImagery(const SectionReader& reader, const std::string& section, CompileJob& job) {
    ControlSource source = readSource(reader, section, "BMP", bitmapKeys);
    reader.word("Layer", {"Imagery"});
    source.variation = reader.text("Variation");
    const std::string nullValue = reader.text("NullValue");
    // For example, "0, 0 ,255" passes after trimming each part. "0,0" fails the count and
    // "256,0,0" fails the range. The text is kept as written.
    const std::vector<std::string> parts = split(nullValue, ',');
    bool good = parts.size() == 3;
    for (const std::string& part : parts) {
        const auto value = number(trimmed(part));
        good = good && value && *value == std::floor(*value) && *value >= 0 && *value <= 255;
    }
    if (!good) throw CompileError(reader.bad("NullValue", "expected red,green,blue from 0 to 255"));
    job.nullValue = nullValue;
    // PixelIsPoint must be 0 or 1; its value is not kept.
    reader.whole("PixelIsPoint", 0, 1);
    return source;
}

constexpr int mostSources = 8;

// "S.C": a mask source after the bitmap (2..count) and a channel of it; the channel is checked
// against the picture when it is read.
ChannelRef channelRef(const SectionReader& reader, const char* key, int count) {
    const std::string text = reader.text(key);
    const std::vector<std::string> parts = split(text, '.');
    // Each part must be 1 to 3 digits, so stoi cannot overflow. "2.0" gives source 2, channel 0,
    // while "2", "2.1000" and "a.0" fail.
    ChannelRef ref{text, 0, 0};
    bool good = parts.size() == 2;
    for (std::size_t i = 0; good && i < parts.size(); ++i) {
        const std::string part = trimmed(parts[i]);
        good = !part.empty() && part.size() <= 3 && std::all_of(part.begin(), part.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        if (good) (i == 0 ? ref.source : ref.channel) = std::stoi(part);
    }
    if (!good) throw CompileError(reader.bad(key, "expected source.channel, such as 2.0"));
    // Source 1 is never read as a mask, so the smallest valid source is 2.
    if (ref.source < 2 || ref.source > count)
        throw CompileError(reader.bad(key, "no such mask source (sources 2 to " + std::to_string(count) + ")"));
    return ref;
}

constexpr const char* months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

// The months (bits 0..11) and the night (bit 12) a Variation shows.
unsigned variationSet(const ControlSource& source) {
    const std::string& value = source.variation;
    // Bits 0 to 11 are January to December and bit 12 is the night. "All" is 0x1FFF, "Day" is the
    // twelve months 0x0FFF, and "March, April" gives bits 2 and 3, 0xC.
    if (equalsIgnoringCase(value, "All")) return 0x1FFF;
    if (equalsIgnoringCase(value, "Day")) return 0x0FFF;
    if (equalsIgnoringCase(value, "Night")) return 0x1000;
    unsigned set = 0;
    for (const std::string& word : split(value, ',')) {
        int month = 0;
        while (month < 12 && !equalsIgnoringCase(trimmed(word), months[month])) ++month;
        const std::string where = "[" + source.section + "] Variation = " + value + ": ";
        // The search ran off the end of the table, so the word is no month name.
        if (month == 12)
            throw CompileError(where + "\"" + trimmed(word) + "\" is no month (All, Day, Night or month names)");
        if (set & (1u << month)) throw CompileError(where + months[month] + " twice");
        set |= 1u << month;
    }
    return set;
}

// The bitmaps between them show every month exactly once and the night at most once.
void checkVariations(const CompileJob& job) {
    std::vector<const ControlSource*> sources{&job.imagery};
    for (const ControlSource& source : job.moreImagery) sources.push_back(&source);
    // Entry k holds the section that claimed bit k; an empty entry means no bitmap claimed it yet.
    std::vector<std::string> shownBy(13);
    for (const ControlSource* source : sources) {
        const unsigned set = variationSet(*source);
        for (int k = 0; k < 13; ++k) {
            if (!(set & (1u << k))) continue;
            const std::string what = k == 12 ? std::string("the night") : std::string(months[k]);
            if (!shownBy[k].empty())
                throw CompileError("[" + source->section + "] Variation = " + source->variation + ": " + what +
                                   " is shown by [" + shownBy[k] + "] already");
            shownBy[k] = source->section;
        }
    }
    // Only the twelve months are required; the night (k = 12) may be shown by none.
    for (int k = 0; k < 12; ++k) {
        if (shownBy[k].empty())
            throw CompileError(std::string("[Source] no imagery source shows ") + months[k] +
                               ": every month needs exactly one");
    }
}

}  // namespace

CompileJob readCompileJob(const ControlFile& file) {
    CompileJob job;
    const SectionReader head(file, "Source");
    // A returned "BMP" is the canonical spelling, so this comparison matches any letter case in
    // the file.
    job.type = head.word("Type", {"BMP", "MultiSource"});
    if (job.type == "BMP") {
        job.imagery = readImagery(head, "Source", job);
    } else {
        const int count = head.whole("NumberOfSources", 2, mostSources);
        // The pictures ("Layer = Imagery") and the masks ("Layer = None"), in the file's order.
        std::vector<ControlSource> imagery;
        std::vector<std::optional<ChannelRef>> blends, waters;
        // Indexed by source number, 1 to count, with index 0 unused, so a ChannelRef's source
        // indexes it directly.
        std::vector<std::optional<ControlSource>> masks(std::size_t(count) + 1);
        for (int k = 1; k <= count; ++k) {
            const std::string name = "Source" + std::to_string(k);
            // Checked before SectionReader so that the fault names NumberOfSources.
            if (!file.section(name)) throw CompileError(head.bad("NumberOfSources", "[" + name + "] missing"));
            const SectionReader reader(file, name);
            // Source1 is always read as imagery. A later source is a mask only with Layer = None
            // in any case; any other source goes to readImagery, which demands Layer = Imagery.
            if (k > 1 && reader.has("Layer") && equalsIgnoringCase(reader.text("Layer"), "None")) {
                masks[std::size_t(k)] = readSource(reader, name, "TIFF", maskKeys);
                continue;
            }
            // readImagery stores each bitmap's NullValue into job in turn, so the job keeps the
            // last one read.
            imagery.push_back(readImagery(reader, name, job));
            blends.push_back(reader.has("Channel_BlendMask")
                                 ? std::optional(channelRef(reader, "Channel_BlendMask", count))
                                 : std::nullopt);
            waters.push_back(reader.has("Channel_LandWaterMask")
                                 ? std::optional(channelRef(reader, "Channel_LandWaterMask", count))
                                 : std::nullopt);
        }
        // imagery always holds Source1, so blends[0] and waters[0] exist.
        job.blendChannel = blends[0];
        job.waterChannel = waters[0];
        const bool anyMask = std::any_of(masks.begin(), masks.end(), [](const auto& m) { return m.has_value(); });
        if (anyMask && !job.blendChannel && !job.waterChannel)
            throw CompileError("[Source1] Channel_BlendMask missing: a multi-source file names its masks");
        // Every picture is laid over the same masks: it names them as the first picture does.
        const auto same = [](const std::optional<ChannelRef>& a, const std::optional<ChannelRef>& b) {
            return a.has_value() == b.has_value() && (!a || a->text == b->text);
        };
        for (std::size_t k = 1; k < imagery.size(); ++k) {
            for (const auto& [key, mine, firsts] : {std::tuple{"Channel_BlendMask", &blends[k], &blends[0]},
                                                    std::tuple{"Channel_LandWaterMask", &waters[k], &waters[0]}}) {
                if (same(*mine, *firsts)) continue;
                // A picture lacking a key that Source1 names is reported as missing; every other
                // difference is a mismatch.
                if (!*mine) throw CompileError("[" + imagery[k].section + "] " + key + " missing");
                throw CompileError("[" + imagery[k].section + "] " + key + " = " + (*mine)->text +
                                   ": every picture names the masks [Source1] names");
            }
        }
        for (const auto* ref : {&job.blendChannel, &job.waterChannel}) {
            // A reference to a source that is not a mask, such as an imagery source, is rejected.
            if (*ref && !masks[std::size_t((*ref)->source)])
                throw CompileError(
                    "[Source1] " +
                    std::string(ref == &job.blendChannel ? "Channel_BlendMask" : "Channel_LandWaterMask") + " = " +
                    (*ref)->text + ": [Source" + std::to_string((*ref)->source) + "] is no mask source");
        }
        for (int k = 2; k <= count; ++k) {
            const bool named = (job.blendChannel && job.blendChannel->source == k) ||
                               (job.waterChannel && job.waterChannel->source == k);
            // Every mask source must be named by one of the two channel keys.
            if (masks[std::size_t(k)] && !named)
                throw CompileError("[Source" + std::to_string(k) +
                                   "] is named by neither Channel_BlendMask nor Channel_LandWaterMask");
        }
        if (job.blendChannel) {
            job.mask = masks[std::size_t(job.blendChannel->source)];
            // Reads the whole "S.C" text as one number: "2.0" gives 2.0 and "3.1" gives 3.1. Text
            // with spaces around the dot does not parse and gives 0.
            job.blendMaskChannel = number(job.blendChannel->text).value_or(0);
        }
        if (job.waterChannel) job.water = masks[std::size_t(job.waterChannel->source)];
        job.imagery = imagery[0];
        job.moreImagery.assign(imagery.begin() + 1, imagery.end());
    }
    // Runs for both kinds of file, so a single BMP source must have Variation All or Day to show
    // all twelve months.
    checkVariations(job);

    const SectionReader destination(file, "Destination");
    job.destDir = destination.name("DestDir");
    job.destBaseFileName = destination.name("DestBaseFileName");
    // Keeps the output inside DestDir.
    if (contains(job.destBaseFileName, '/') || contains(job.destBaseFileName, '\\') || job.destBaseFileName == "." ||
        job.destBaseFileName == "..")
        throw CompileError(destination.bad("DestBaseFileName", "expected a file name without a path"));
    // DestFileType must be BGL; it is not kept.
    destination.word("DestFileType", {"BGL"});
    job.compressionQuality = destination.whole("CompressionQuality", 1, 100);
    if (destination.has("LOD")) {
        // LOD is optional. It needs two whole levels from 0 to 23, the second at least the first:
        // "5,15" and "5,5" pass, "15,5" fails. std::max(previous, 0) makes the first level's bound
        // 0. The text is kept as written.
        const std::vector<std::string> levels = split(destination.text("LOD"), ',');
        bool good = levels.size() == 2;
        int previous = -1;
        for (const std::string& level : levels) {
            const auto value = number(trimmed(level));
            good = good && value && *value == std::floor(*value) && *value >= std::max(previous, 0) && *value <= 23;
            if (good) previous = static_cast<int>(*value);  // only a good level: a huge one does not fit an int
        }
        if (!good) throw CompileError(destination.bad("LOD", "expected two levels from 0 to 23, coarse first"));
        job.lod = destination.text("LOD");
    }
    return job;
}

}  // namespace resample
