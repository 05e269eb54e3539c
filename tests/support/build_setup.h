#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/app/job_state.h"
#include "core/app/run_inputs.h"
#include "program_dir.h"
#include "recording_host.h"
#include "scripted_runner.h"
#include "text_lines.h"

namespace ts::test {

// A program directory, a job state, a window and a converter for one build: the scenery "Demo",
// compression 85, no border.
struct BuildSetup {
    BuildSetup();

    // Corner fields whose snapped area starts at zoom-15 tile (x0, y0) and is w x h blocks.
    void setArea(std::int32_t x0, std::int32_t y0, int w, int h);
    // A tile file in the cache: a picture with its own colour and a mark in its top-left corner.
    QImage putTile(int zoom, std::int32_t x, std::int32_t y);
    void putFile(const QString& relative, const QByteArray& content = "x");
    bool exists(const QString& relative) const;

    // The settings a run would take from the job state and the window now, for a control file
    // written by itself: compression, latitude shift and mask mode.
    RunInputs inputs() const;

    // The lines of a generated file; every line must end with CR LF.
    QStringList lines(const QString& relative) const;

    ProgramDir dir;
    JobState state;
    RecordingHost host;
    ScriptedRunner runner;
};

// The lines of an expected file in fixtures/, written as on the system's home platform with the
// program directory C:\Tool; they are turned into this machine's program directory and separator.
QStringList fixture(const QString& name, const QString& basedir);

// The bytes of an expected file in fixtures/ exactly as a Windows build writes it: the program
// directory C:\Tool, "\" separators, CR LF line ends.
QByteArray windowsFixture(const QString& name);

// The converter calls of a build in order, as "enlarge NAME" and "adjust NAME".
QStringList converterSteps(const std::vector<ProgramCall>& calls);

}  // namespace ts::test
