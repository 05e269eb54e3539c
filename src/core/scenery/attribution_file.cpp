/*
 * Writes a scenery's attribution text file as UTF-8, one line for each fact the provider gives
 * about itself.
 */
#include "core/scenery/attribution_file.h"

#include "core/scenery/text_file.h"

namespace ts {

void attributionfile(const Paths& paths, const QString& scenename, const Provider& provider) {
    TextFile file(paths.join({scenename, QStringLiteral("attribution.txt")}), QStringLiteral("attribution file"),
                  TextFile::Encoding::utf8);
    file.line(QStringLiteral("Imagery: %1 (%2)").arg(provider.name, provider.id));
    // Text and URLs that the provider leaves empty get no line; the name and id line is always
    // written.
    if (!provider.attributionText.isEmpty()) file.line(QStringLiteral("Attribution: %1").arg(provider.attributionText));
    if (!provider.attributionUrl.isEmpty())
        file.line(QStringLiteral("Attribution URL: %1").arg(provider.attributionUrl));
    if (!provider.licenseUrl.isEmpty()) file.line(QStringLiteral("Licence: %1").arg(provider.licenseUrl));
    file.close();
}

}  // namespace ts
