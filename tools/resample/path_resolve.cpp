/*
 * Turns a directory and a name from a control file into an existing path the way a
 * case-insensitive file system would find it. The name is joined to the directory unless it is
 * absolute, backslashes become slashes, and cleaned tidies the result. If that exact path exists
 * it is returned. Otherwise the path is rebuilt part by part from its root, and each missing part
 * is replaced by the single directory entry that matches it ignoring case.
 */
#include "path_resolve.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "native_text.h"
#include "text.h"

namespace resample {

namespace {

// Callers have already turned "\" into "/", so on Windows "C:/x" is the usual drive form; a
// leading "/" counts as absolute on every system.
bool isAbsolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return true;
#if defined(_WIN32)
    if (!path.empty() && path.front() == '\\') return true;
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        (path[2] == '/' || path[2] == '\\'))
        return true;
#endif
    return false;
}

bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(pathFromText(path), ignored);
}

// Drops "." parts and empty parts, folds "name/.." and keeps a leading "/" (or "C:/"); "." for
// nothing left of a relative path.
std::string cleaned(const std::string& path) {
    const bool absolute = isAbsolute(path);
    std::vector<std::string> kept;
    std::vector<std::string> parts = split(path, '/');
    std::string root;
    if (absolute) {
        // Splitting "/a/b" gives "", "a", "b", so the root is "/"; "C:/a" gives "C:" and the root
        // "C:/".
        root = parts.front() + "/";
        parts.erase(parts.begin());
    }
    for (const std::string& part : parts) {
        if (part.empty() || part == ".") continue;
        // A ".." removes the last kept name only when there is one that is not itself "..". Thus
        // "a/../.." gives "..", and "../../a" stays as it is.
        if (part == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
            continue;
        }
        // Above the root there is nothing to go to, so "/.." cleans to "/".
        if (part == ".." && absolute) continue;
        kept.push_back(part);
    }
    const std::string rest = joined(kept, "/");
    if (absolute) return root + rest;
    return rest.empty() ? "." : rest;
}

// The one entry of `directory` named `part` in some letter case; empty when none or several.
std::string entryInAnyCase(const std::string& directory, const std::string& part) {
    std::error_code error;
    std::string found;
    // A directory that cannot be read ends the loop with nothing found.
    for (std::filesystem::directory_iterator it(pathFromText(directory), error), end; !error && it != end;
         it.increment(error)) {
        const std::string entry = textFromPath(it->path().filename());
        if (!equalsIgnoringCase(entry, part)) continue;
        // A second match makes the result empty, so "Img.bmp" is not resolved when both "img.BMP"
        // and "IMG.bmp" exist.
        if (!found.empty()) return std::string();
        found = entry;
    }
    return found;
}

}  // namespace

std::string resolvePath(const std::string& directory, const std::string& name) {
    std::string combined = directory.empty() || isAbsolute(name) ? name : directory + "/" + name;
    for (char& c : combined)
        if (c == '\\') c = '/';
    combined = cleaned(combined);
    // The common case, a path that exists in its own letter case, needs no directory scans.
    if (exists(combined)) return combined;

    // Walk the path part by part from its root (or the working directory).
    const bool absolute = isAbsolute(combined);
    std::vector<std::string> parts = split(combined, '/');
    std::string current;
    if (absolute) {
        current = parts.front() + "/";  // "/" for "/", "C:/" for "C:/"
        parts.erase(parts.begin());
    }
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        // A relative path looks for its first part in the working directory.
        const std::string base = current.empty() ? std::string(".") : current;
        std::string next = current + part;
        if (!exists(next)) {
            // A ".." that does not exist is never matched in another case, so the whole path
            // fails.
            const std::string entry = part == ".." ? std::string() : entryInAnyCase(base, part);
            if (entry.empty()) return std::string();
            next = current + entry;
        }
        // Each part ends in "/" for the next one to follow. For example, "data/Img.bmp" on a disk
        // holding "Data/img.BMP" builds "Data/", then "Data/img.BMP/", which loses its last "/"
        // below.
        current = next + "/";
    }
    if (!current.empty()) current.pop_back();
    return current;
}

}  // namespace resample
