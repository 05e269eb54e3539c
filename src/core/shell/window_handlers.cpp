#include "core/shell/window_handlers.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "core/app/field_numbers.h"
#include "core/app/paths.h"
#include "core/platform/number_text.h"
#include "core/shell/run_inputs.h"

namespace ts {

void compressionKeyReleased(JobState& state, Window& host) {
    const QString trimmed = host.text(Field::Text6).trimmed();
    if (trimmed != host.text(Field::Text6)) host.setText(Field::Text6, trimmed);
    // A number beyond the int16 range can only be too large here: the key filter admits digits only.
    state.compression = toInt16(plainNumber(trimmed)).value_or(32767);
}

void compressionLeft(JobState& state, Window& host) {
    const double number = plainNumber(host.text(Field::Text6));
    if (number < 50) {
        host.setText(Field::Text6, QStringLiteral("50"));
        state.compression = 50;
    } else if (number > 100) {
        host.setText(Field::Text6, QStringLiteral("100"));
        state.compression = 100;
    }
}

void borderLeft(JobState& state, Window& host) {
    // A width that is clamped, below 0 or beyond the int16 range, is written back, so that the
    // field shows the width the runs use.
    const double number = plainNumber(host.text(Field::rand));
    const auto width = toInt16(number);
    if (width ? *width < 0 : number < 0) {
        state.border = 0;
        host.setText(Field::rand, QStringLiteral("0"));
    } else if (!width) {
        state.border = 32767;
        host.setText(Field::rand, QStringLiteral("32767"));
    } else {
        state.border = *width;
    }
    recount(state, host);
}

void maskClicked(JobState& state, Window& host, bool checked) {
    if (checked) {
        host.setFieldEnabled(Field::rand, false);
        state.border = 0;
        host.setText(Field::rand, QStringLiteral("0"));
        if (state.tilesleft > 0) recount(state, host);
    } else {
        host.setFieldEnabled(Field::rand, true);
    }
}

namespace {

// A number other than the count and the resume point the field was given is one the user typed.
void takeResumePoint(JobState& state, const Window& host) {
    bool ok = false;
    const int number = host.text(Field::Text7).trimmed().toInt(&ok);
    if (!ok || number == state.resumeat) return;
    state.resumeat = number;
    state.resumetyped = number != state.tilesleft;
}

}  // namespace

void countLeft(JobState& state, Window& host) { takeResumePoint(state, host); }

void backgroundPressed(JobState& state, Window& host) {
    state.cancel = true;
    takeResumePoint(state, host);
}

void deletetemp(const JobState& state) {
    const QDir temp(Paths(state.basedir).tempDir());
    for (const char* pattern : {"*.bmp", "*.inf", "*.pnm", "*.tif"}) {
        // The patterns match in any letter case, as the file system the names come from does.
        for (const QString& name : temp.entryList({QString::fromLatin1(pattern)}, QDir::Files)) {
            QFile::remove(temp.filePath(name));
        }
    }
}

}  // namespace ts
