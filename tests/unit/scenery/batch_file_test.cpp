#include "core/scenery/batch_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/scenery/build_failure.h"
#include "qt_print.h"

namespace ts {
namespace {

// A code page of one byte per character that holds Latin-1 only, as cp850 holds no Greek.
std::optional<QByteArray> latin1Only(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0xff) return std::nullopt;
    }
    return text.toLatin1();
}

TEST(BatchLines, PercentSignsAreDoubledAndQuotedPathsKeepTheRest) {
    const QString dir = QStringLiteral("C:\\Tools\\100% Sat & Co ^ (new)!");
    EXPECT_EQ(copyLine(dir + "\\BGLCache\\15_1_2.bgl", dir + "\\Demo\\Scenery\\15_1_2.bgl"),
              "copy \"C:\\Tools\\100%% Sat & Co ^ (new)!\\BGLCache\\15_1_2.bgl\" "
              "\"C:\\Tools\\100%% Sat & Co ^ (new)!\\Demo\\Scenery\\15_1_2.bgl\"");
    EXPECT_EQ(deleteLine("C:\\%PATH%\\x.bgl"), "del \"C:\\%%PATH%%\\x.bgl\"");
    EXPECT_EQ(clearLine("C:\\a%b\\Demo\\Scenery\\"), "DEL /q \"C:\\a%%b\\Demo\\Scenery\\*.*\"");
    EXPECT_EQ(resampleLine("15_000000.inf"), "resample 15_000000.inf");
}

TEST(BatchLines, APathTheCodePageCannotHoldIsRefusedByName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Demo.bat");
    BatchFile batch(path, CodePage{"Latin-1", latin1Only});
    batch.changeDirectory();
    batch.copy("C:\\Tool\\BGLCache\\a.bgl", "C:\\Tool\\Genève\\Scenery\\a.bgl");  // Latin-1 holds it
    try {
        batch.copy("C:\\Tool\\BGLCache\\a.bgl", "C:\\Tool\\Αθήνα\\Scenery\\a.bgl");
        ADD_FAILURE() << "no refusal";
    } catch (const BuildFailure& failure) {
        EXPECT_TRUE(failure.cause.contains("C:\\Tool\\Αθήνα\\Scenery\\a.bgl")) << qPrintable(failure.cause);
        EXPECT_TRUE(failure.cause.contains("code page (Latin-1)")) << qPrintable(failure.cause);
    }
    batch.close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "cd temp\r\ncopy \"C:\\Tool\\BGLCache\\a.bgl\" \"C:\\Tool\\Gen\xe8ve\\Scenery\\a.bgl\"\r\n");
}

}  // namespace
}  // namespace ts
