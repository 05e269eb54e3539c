#pragma once

#include <QString>

namespace ts {

// Downloads an address into a file. Returns when the transfer has ended; the caller then looks
// only at whether the file exists. A transfer that did not complete leaves no file behind.
class UrlDownload {
public:
    virtual ~UrlDownload() = default;
    virtual void download(const QString& address, const QString& file) = 0;
};

}  // namespace ts
