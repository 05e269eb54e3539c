#include "core/scenery/code_page.h"

#include <QStringEncoder>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <iconv.h>

#include <memory>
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

// iconv's conversion from UTF-8 into `name`, without //TRANSLIT or //IGNORE: a character the code
// page does not hold stops it (EILSEQ), and the text is refused.
std::optional<QByteArray> iconvEncode(const char* name, const QString& text) {
    if (text.isEmpty()) return QByteArray();
    iconv_t convert = iconv_open(name, "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, int (*)(iconv_t)> closer(convert, iconv_close);
    QByteArray utf8 = text.toUtf8();
    // A double-byte code page takes at most two bytes a character, never more than UTF-8 does.
    QByteArray bytes(utf8.size() * 2 + 8, Qt::Uninitialized);
    char* in = utf8.data();
    std::size_t inLeft = static_cast<std::size_t>(utf8.size());
    char* out = bytes.data();
    std::size_t outLeft = static_cast<std::size_t>(bytes.size());
    if (iconv(convert, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    if (iconv(convert, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    bytes.truncate(bytes.size() - static_cast<qsizetype>(outLeft));
    return bytes;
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

std::optional<CodePage> numberedCodePage(int number) {
    if (number <= 0 || number > 65535) return std::nullopt;
#if defined(Q_OS_WIN)
    if (!IsValidCodePage(static_cast<UINT>(number))) return std::nullopt;
    return windowsCodePage(static_cast<UINT>(number));
#else
    const QByteArray name = "CP" + QByteArray::number(number);
    iconv_t probe = iconv_open(name.constData(), "UTF-8");
    if (probe == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv_close(probe);
    return CodePage{QString::number(number),
                    [name](const QString& text) { return iconvEncode(name.constData(), text); }};
#endif
}

}  // namespace ts
