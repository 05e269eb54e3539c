#include "core/tiles/tile_request.h"

#include <QFile>

#include "core/platform/file_exists.h"
#include "core/tiles/services.h"
#include "core/tiles/tile_address.h"

namespace ts {

Answer requestanswer(JobState& state, Host& host, UrlDownload& downloader, const Tile& tile, const QString& file) {
    Answer answer;
    // The address stays the same for all tries of one attempt.
    answer.address = runaddress(state, tile);
    for (int attempt = 0; attempt < 6 && !answer.arrived; ++attempt) {
        // Whatever the transfer reports, a file under the name is what counts.
        const DownloadResult result = downloader.download(answer.address, file);
        // An answer requested ahead came from an address with a server number of its own.
        if (!result.address.isEmpty()) answer.address = result.address;
        answer.arrived = result.complete || fileexists(file);
        answer.noTile = result.complete && result.noTile;
        if (!answer.arrived && result.certificate) {
            answer.certificate = true;
            return answer;
        }
        if (!answer.arrived && result.unwritable) {
            answer.unwritable = true;
            return answer;
        }
        if (!answer.arrived) host.pause(10);
    }
    if (answer.arrived) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly)) answer.content = in.readAll();
    }
    return answer;
}

CheckAnswer verification(const JobState& state, Host& host, const QString& address, const QString& file) {
    QFile::remove(file);
    host.beep(800, 500);
    const bool google = !state.provider && serviceOf(state.service) == Service::google;
    if (google) host.navigateVerification(address);
    if (host.showVerification(shownaddress(state, address)) == CheckAnswer::unanswered) return CheckAnswer::unanswered;
    host.hideVerification();
    if (google) host.navigateVerification(address);
    return CheckAnswer::continued;
}

}  // namespace ts
