#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace ts {

// Why a JPEG save failed: error number 5 and the message the user knows, which ends in a status
// number. The numbers keep the meaning they had under GDI+: 2 a picture or quality that cannot be
// saved, 7 a file that cannot be written, 1 anything else.
struct JpegSaveError {
    int number = 5;
    QString message;
    QString cause;  // for a file that cannot be written: "<path>: <the system's reason>"
};

// Saves the picture as a JPEG file of the given quality (0..100). The file is written whole or not
// at all: the picture is encoded in memory and the file replaced only by a whole, checked write, so
// a failed save (a full disk included) leaves an older file under that name as it was. The file is
// written in `scratchDir` (see replaceFile) before it takes its name.
[[nodiscard]] std::optional<JpegSaveError> savejpeg(const QImage& picture, const QString& path, int quality,
                                                    const QString& scratchDir = QString());

}  // namespace ts
