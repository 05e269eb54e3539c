/*
 * Reads the WATER and WATER_FEATHER lines of maps.ini into the job state and prepares the water
 * set for each run. keyValue takes a line only when its trimmed text starts with the key, in any
 * case, and then, past blanks, with "=". preparewater keeps the loaded set in state.water and
 * reloads it only when the file list, the ground box or the files' stamps differ. A failed load
 * clears the kept set.
 */
#include "core/shell/water_settings.h"

#include <QDir>

#include "core/geo/geo_box.h"
#include "core/import/water_sources.h"

namespace ts {

namespace {

// The value of "KEY = value" when the line is of that key, in any case.
std::optional<QString> keyValue(const QString& line, QLatin1StringView key) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(key, Qt::CaseInsensitive)) return std::nullopt;
    const QString rest = trimmed.mid(key.size()).trimmed();
    // This test keeps "WATER_FEATHER=3" from being read as a WATER line, since its rest after
    // "WATER" starts with "_".
    if (!rest.startsWith('=')) return std::nullopt;
    return rest.mid(1).trimmed();
}

}  // namespace

std::optional<std::int16_t> waterFeatherValue(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt takes only a whole number, so "2.5" is refused like a value outside
    // 0..maxWaterFeather.
    if (!ok || value < 0 || value > maxWaterFeather) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

AreaSettingLine readWaterSetting(JobState& state, const QString& line) {
    if (const auto file = keyValue(line, QLatin1StringView("WATER"))) {
        if (file->isEmpty()) return {true, QStringLiteral("WATER takes a file name")};
        // A relative name is resolved against the program directory and cleaned. Each WATER line
        // appends, and a name given twice is kept twice.
        state.waterfiles << QDir::cleanPath(QDir(state.basedir).absoluteFilePath(*file));
        return {true, std::nullopt};
    }
    if (const auto feather = keyValue(line, QLatin1StringView("WATER_FEATHER"))) {
        const auto value = waterFeatherValue(*feather);
        if (!value) {
            return {true, QStringLiteral("WATER_FEATHER takes a whole number 0..%1, not \"%2\"")
                              .arg(maxWaterFeather)
                              .arg(*feather)};
        }
        state.waterfeather = *value;
        return {true, std::nullopt};
    }
    return {};
}

bool preparewater(JobState& state, RunInputs& in, Host& host) {
    in.waterFeather = state.waterfeather;
    // Cleared before the early return, so a run without water files never carries an earlier run's
    // set.
    in.water.reset();
    if (state.waterfiles.isEmpty()) return true;
    const GeoBox box = runBox(in.area, in.highQuality, in.border);
    if (!state.water || state.water->files != state.waterfiles || !(state.water->box == box) ||
        state.water->stamps != waterStamps(state.waterfiles)) {
        WaterLoad load = loadWater(state.waterfiles, box);
        if (load.problem) {
            // Dropping the kept set makes the next run try the load again instead of reusing it.
            state.water.reset();
            host.message(*load.problem, QStringLiteral("Error"));
            return false;
        }
        state.water = std::make_shared<const WaterSet>(std::move(load.water));
        // Notices are shown only when the set is loaded, not on runs that reuse the kept set.
        for (const QString& notice : load.notices) host.message(notice, waterTitle);
    }
    in.water = state.water;
    return true;
}

}  // namespace ts
