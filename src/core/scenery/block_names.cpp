#include "core/scenery/block_names.h"

#include "core/platform/number_text.h"

namespace ts {

QString blockStem(std::int16_t zoom, std::int32_t blockno) {
    return integerText(zoom) + QLatin1Char('_') + (QStringLiteral("000000") + integerText(blockno)).right(6);
}

QString blockSeparator(std::int16_t borderpass) { return borderpass != 0 ? QStringLiteral("B_") : QStringLiteral("_"); }

QString bglBaseName(std::int16_t zoom, const QString& separator, std::int32_t x, std::int32_t y) {
    return integerText(zoom) + separator + integerText(x) + QLatin1Char('_') + integerText(y);
}

QString bglName(std::int16_t zoom, const QString& separator, std::int32_t x, std::int32_t y) {
    return bglBaseName(zoom, separator, x, y) + QStringLiteral(".bgl");
}

QString bglCacheFile(const Paths& paths, const QString& name) { return paths.bglCacheDir() + name; }

QString sceneryFile(const Paths& paths, const QString& scenename, const QString& name) {
    return paths.sceneryDir(scenename) + name;
}

}  // namespace ts
