// The stand-in for the simulator SDK's scenery compiler: `resample FILE.inf`, as the batch file
// runs it from the temp directory.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "compile.h"
#include "compile_error.h"
#include "native_text.h"

namespace {

constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

const char usage[] = R"(Usage: resample CONTROLFILE.inf

Stands in for the scenery compiler `resample` of the flight simulator's SDK, for
machines without the SDK. It does not make real scenery: it reads the control
file the way the compiler does, checks every key it needs, reads the bitmap and
the blend mask the file names (SourceDir and SourceFile; relative names from the
working directory, "\" taken as a separator, letter case as on Windows), and
writes DestDir\DestBaseFileName.bgl as a short text record of what it compiled:
georeference, pixel size, row and column counts as stated, the size and depth of
the pictures actually read, a checksum of their pixels, level of detail and
compression quality. Like the compiler it needs each source's Nrows and Ncols to
be the picture's own size, and a blend mask to cover its imagery: the same
corner and extent (columns times pixel size) to within one imagery pixel.

It reads the kinds of control file TileScenery writes, with lines ended by
CR LF: one bitmap source ("[Source]" with "Type = BMP"), and a bitmap with TIFF
masks ("Type = MultiSource", "NumberOfSources = N" up to 8, "[Source1]" the
bitmap, "[Source2]".. the masks, "Layer = None"): a blend mask beside the bitmap
or among the shipped masks, and a land/water mask beside the bitmap, each named
by the bitmap's "Channel_BlendMask" or "Channel_LandWaterMask" as source.channel
("2.0"). A channel of a source or picture that is not there, or a mask source
that no channel names, is refused; the record names the land/water mask too.

Exit status: 0 when the record has been written; 1 when the control file or a
picture it names is faulty or missing (one line on standard error names the
file and the key; no record is written); 2 for a bad command line.
)";

}  // namespace

#if defined(_WIN32)
// Starts at wmain, for control file names outside the ANSI code page.
int wmain(int argc, wchar_t* argv[]) {
    std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
#else
int main(int argc, char* argv[]) {
    std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
#endif
    for (const std::filesystem::path& argument : arguments)
        if (argument == "--help" || argument == "-h" || argument == "/?") {
            std::fputs(usage, stdout);
            return exitOk;
        }
    if (arguments.size() != 1) {
        std::fprintf(stderr, "resample: expected one control file (see --help)\n");
        return exitUsage;
    }
    try {
        resample::compile(arguments.front());
    } catch (const resample::CompileError& error) {
        std::fprintf(stderr, "resample: %s: %s\n", resample::textFromPath(arguments.front()).c_str(), error.what());
        return exitFailed;
    }
    return exitOk;
}
