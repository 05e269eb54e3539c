/*
 * Parses control text into named sections of key = value entries. Every line must end in CR LF,
 * and section names and keys within a section must be unique, ignoring letter case. The first
 * fault stops parsing with a message giving its line number. Lookups by section or key are linear,
 * case-insensitive scans that return pointers into the ControlFile, valid while it lives
 * unchanged.
 */
#include "control_file.h"

#include "text.h"

namespace resample {

const ControlFile::Entry* ControlFile::Section::find(const std::string& key) const {
    // Returns the first match; parse refuses duplicate keys, so there is at most one.
    for (const Entry& entry : entries)
        if (equalsIgnoringCase(entry.key, key)) return &entry;
    return nullptr;
}

const ControlFile::Section* ControlFile::section(const std::string& name) const {
    for (const Section& section : sections_)
        if (equalsIgnoringCase(section.name, name)) return &section;
    return nullptr;
}

std::optional<ControlFile> ControlFile::parse(const std::string& content, std::string& error) {
    ControlFile file;
    std::size_t start = 0;
    int number = 0;
    while (start < content.size()) {
        ++number;
        const std::size_t end = content.find('\n', start);
        // A final line without a newline, or one ending in a bare LF, is rejected. end > start is
        // tested before content[end - 1] is read. Empty content skips the loop and fails as
        // holding no section.
        if (end == std::string::npos || end == start || content[end - 1] != '\r') {
            error = "line " + std::to_string(number) + " does not end with CR LF";
            return std::nullopt;
        }
        const std::string line = content.substr(start, end - 1 - start);
        start = end + 1;
        if (contains(line, '\r')) {
            error = "line " + std::to_string(number) + " holds a lone CR";
            return std::nullopt;
        }
        const std::string trimmedLine = trimmed(line);
        if (trimmedLine.empty()) continue;
        // The name inside the brackets is trimmed, so "[ Source ]" names Source.
        if (trimmedLine.front() == '[' && trimmedLine.back() == ']') {
            const std::string name = trimmed(std::string_view(trimmedLine).substr(1, trimmedLine.size() - 2));
            if (name.empty() || file.section(name)) {
                error = "line " + std::to_string(number) + ": section " + trimmedLine + " " +
                        (name.empty() ? "has no name" : "given twice");
                return std::nullopt;
            }
            file.sections_.push_back({name, number, {}});
            continue;
        }
        // Splits at the first "=", so a value may hold more: "a = b=c" gives key a with value
        // "b=c". An empty value is accepted here; SectionReader rejects it when read.
        const std::size_t equals = trimmedLine.find('=');
        const std::string key =
            equals == std::string::npos ? std::string() : trimmed(std::string_view(trimmedLine).substr(0, equals));
        if (key.empty()) {
            error = "line " + std::to_string(number) + " is neither a [section] nor a key = value line: " + trimmedLine;
            return std::nullopt;
        }
        if (file.sections_.empty()) {
            error = "line " + std::to_string(number) + ": key " + key + " stands before the first [section]";
            return std::nullopt;
        }
        Section& section = file.sections_.back();
        if (section.find(key)) {
            error = "line " + std::to_string(number) + ": [" + section.name + "] " + key + " given twice";
            return std::nullopt;
        }
        section.entries.push_back({key, trimmed(std::string_view(trimmedLine).substr(equals + 1)), number});
    }
    if (file.sections_.empty()) {
        error = "the file holds no [section]";
        return std::nullopt;
    }
    return file;
}

}  // namespace resample
