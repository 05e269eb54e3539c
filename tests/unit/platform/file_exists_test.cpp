#include "core/platform/file_exists.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

TEST(FileExists, CountsFilesAndDirectories) {
    test::ProgramDir dir;
    dir.write("TilesCache/15_1_2.jpg", "x");
    EXPECT_TRUE(fileexists(dir.file("TilesCache/15_1_2.jpg")));
    EXPECT_TRUE(fileexists(dir.file("TilesCache")));
    EXPECT_TRUE(fileexists(dir.file("TilesCache/")));
    EXPECT_FALSE(fileexists(dir.file("TilesCache/15_1_3.jpg")));
    EXPECT_FALSE(fileexists(QString()));
}

}  // namespace
}  // namespace ts
