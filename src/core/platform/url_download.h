#pragma once

#include <QString>

namespace ts {

// How one transfer ended: complete, with the whole answer in the file, or not, with the reason.
struct DownloadResult {
    bool complete = false;
    QString failure;  // empty when complete
};

// Downloads an address into a file and returns when the transfer has ended. A transfer that did
// not complete leaves no file behind.
class UrlDownload {
public:
    virtual ~UrlDownload() = default;
    virtual DownloadResult download(const QString& address, const QString& file) = 0;
};

}  // namespace ts
