/*
 * Makes a block's season and night bitmaps from its summer bitmap and lists the sources the
 * control file names, each with its months. A day picture equal to one already made is not
 * written; its months are added to that picture's instead. Night pictures are always written and
 * listed after every day picture. The result counts the files written and the bytes they take in
 * the temp folder.
 */
#include "core/scenery/block_pictures.h"

#include <algorithm>

#include "core/scenery/bitmap_file.h"
#include "core/scenery/build_failure.h"
#include "core/scenery/season_picture.h"

namespace ts {

namespace {

// A distinct day picture and the months it shows so far.
struct DayPicture {
    QString bmpname;
    QImage image;
    MonthSet months = 0;
};

// The file a picture leaves: 54 bytes of headers and rows padded to four bytes.
std::int64_t bitmapBytes(const QImage& image) {
    // Width 4096 gives 12288 bytes a row, already a multiple of four; width 5 gives 15, rounded up
    // to 16.
    return 54 + std::int64_t{image.height()} * ((std::int64_t{image.width()} * 3 + 3) / 4 * 4);
}

}  // namespace

std::uint64_t blockSeed(int zoom, std::int32_t x, std::int32_t y) {
    // y fills the low 32 bits, x starts at bit 29 and zoom at bit 58, all combined by XOR.
    return (std::uint64_t(std::uint32_t(zoom)) << 58) ^ (std::uint64_t(std::uint32_t(x)) << 29) ^ std::uint32_t(y);
}

BlockPictures makeBlockPictures(const QString& tempDir, const QString& bmpname, const QString& stem,
                                const std::vector<PicturePlan>& plan, const QImage* landMask, std::uint64_t seed) {
    BlockPictures result;
    // A plan of summer alone needs no new picture: the result stays empty and lists no source.
    if (plan.size() == 1 && plan[0].picture == Picture::summer) return result;
    const QString summerPath = tempDir + bmpname;
    QImage summer(summerPath, "BMP");
    if (summer.isNull()) throw BuildFailure{QStringLiteral("Cannot read the block bitmap %1").arg(summerPath)};
    summer.convertTo(QImage::Format_BGR888);

    // The summer bitmap is the first day picture and starts with no months. It is listed only if
    // some plan entry gives it months.
    std::vector<DayPicture> days{{bmpname, summer, 0}};
    std::vector<ImagerySource> night;
    for (const PicturePlan& wanted : plan) {
        if (wanted.picture == Picture::summer) {
            days[0].months |= wanted.months;
            continue;
        }
        QImage made = seasonPicture(summer, wanted.picture, landMask, seed);
        const QString name = stem + QLatin1Char('_') + pictureName(wanted.picture) + QStringLiteral(".bmp");
        // Night pictures skip the comparison, so each is written even when it matches another.
        if (wanted.picture != Picture::night) {
            const auto same =
                std::find_if(days.begin(), days.end(), [&](const DayPicture& day) { return day.image == made; });
            if (same != days.end()) {
                same->months |= wanted.months;
                continue;
            }
        }
        saveBitmap(made, tempDir + name);
        result.tempBytes += bitmapBytes(made);
        ++result.written;
        if (wanted.picture == Picture::night) {
            night.push_back({name, variationText(wanted)});
        } else {
            days.push_back({name, std::move(made), wanted.months});
        }
    }
    // Day pictures whose months stayed empty are left out of the sources.
    for (const DayPicture& day : days) {
        if (day.months != 0) result.sources.push_back({day.bmpname, variationText({Picture::summer, day.months})});
    }
    result.sources.insert(result.sources.end(), night.begin(), night.end());
    return result;
}

}  // namespace ts
