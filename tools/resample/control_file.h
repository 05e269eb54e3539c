#pragma once

#include <optional>
#include <string>
#include <vector>

namespace resample {

// A control file as written: "[Name]" section lines, "Key = Value" lines (the spaces around "=" as
// they come) and empty lines, each ended by CR LF, in the system's code page. Section and key names
// are matched in any letter case, as the keys come in several ("Xdim" and "xdim", "ULXMAP" and
// "ulxMap").
class ControlFile {
public:
    struct Entry {
        std::string key;
        std::string value;  // without the blanks around it
        int line = 0;
    };
    struct Section {
        std::string name;
        int line = 0;
        std::vector<Entry> entries;
        const Entry* find(const std::string& key) const;
    };

    // Reads the text of a control file; on a fault, std::nullopt and the fault in `error`.
    static std::optional<ControlFile> parse(const std::string& text, std::string& error);

    const Section* section(const std::string& name) const;

private:
    std::vector<Section> sections_;
};

}  // namespace resample
