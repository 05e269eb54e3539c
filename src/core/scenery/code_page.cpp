#include "core/scenery/code_page.h"

#include <QStringEncoder>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace ts {

namespace {

#if defined(Q_OS_WIN)
CodePage windowsCodePage(UINT codePage) {
    return {QString::number(codePage), [codePage](const QString& text) -> std::optional<QByteArray> {
                if (text.isEmpty()) return QByteArray();
                // UTF-8 holds every text, and takes neither the flag nor the lost-character report.
                if (codePage == CP_UTF8) return text.toUtf8();
                const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
                BOOL lost = FALSE;
                const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), nullptr, 0,
                                                     nullptr, &lost);
                if (size <= 0 || lost) return std::nullopt;
                QByteArray bytes(size, Qt::Uninitialized);
                WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), bytes.data(), size, nullptr,
                                    nullptr);
                return bytes;
            }};
}
#else
CodePage systemCodePage() {
    // Qt takes the system's encoding for UTF-8 on every system but Windows.
    return {QStringLiteral("UTF-8"), [](const QString& text) -> std::optional<QByteArray> {
                QStringEncoder encode(QStringConverter::System);
                QByteArray bytes = encode(text);
                if (encode.hasError()) return std::nullopt;
                return bytes;
            }};
}
#endif

}  // namespace

#if defined(Q_OS_WIN)
CodePage batchCodePage() { return windowsCodePage(GetOEMCP()); }
CodePage controlCodePage() { return windowsCodePage(GetACP()); }
#else
CodePage batchCodePage() { return systemCodePage(); }
CodePage controlCodePage() { return systemCodePage(); }
#endif

}  // namespace ts
