/*
 * Records each call; unless starts is false it then runs onCall and, for an enlarge, saves the
 * first argument's picture doubled as a 32-bit BMP.
 */
#include "scripted_runner.h"

namespace ts::test {

ProcessResult ScriptedRunner::runwait(const QString& program, const QStringList& arguments) {
    calls.push_back({program, arguments});
    if (!starts) return {};
    if (onCall) onCall(calls.back());
    if (enlarge && arguments.contains(QStringLiteral("/resize=(200p,200p)"))) {
        // The target is the last argument with its /convert= prefix cut off.
        const QString target = arguments.last().mid(QStringLiteral("/convert=").size());
        const QImage picture(arguments.first());
        picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32)
            .save(target, "BMP");
    }
    return {true, 0};
}

}  // namespace ts::test
