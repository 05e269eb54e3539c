#pragma once

#include <QChar>

#include "core/app/paths.h"
#include "core/scenery/code_page.h"

namespace ts {

// What the text files of a build look like: the separator of the paths written into them and the
// code pages of the batch file and the control files. The platform's own by default; another
// platform's lets a test make that platform's files here (a Windows build's, for example, in a
// directory where "\" is part of a file name).
struct BuildForm {
    QChar separator = nativeSeparator();
    CodePage batch = batchCodePage();
    CodePage control = controlCodePage();
};

}  // namespace ts
