#pragma once

#include <QString>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "core/app/job_state.h"
#include "core/shell/window.h"

namespace ts {

// How the user hands a solved human check to the run: the files that take the browser's cookies,
// and what reads them into the session when the user presses Enter (what is wrong, or nothing).
struct CheckHandover {
    QString sessionFile;
    QString cookiesFile;  // --cookies; empty when not given
    std::function<std::optional<QString>()> readCookies;
};

// The window as a terminal sees it: the fields are kept as texts, messages and notices go to
// the standard streams, and there is nothing to repaint.
class TerminalHost : public Window {
public:
    explicit TerminalHost(JobState& state);

    QString text(Field field) const override;
    void setText(Field field, const QString& text) override;
    void setFieldEnabled(Field field, bool enabled) override;
    bool quality() const override { return quality_; }
    bool maskmodus() const override { return maskmodus_; }
    void setQuality(bool checked) { quality_ = checked; }
    void setMaskmodus(bool checked) { maskmodus_ = checked; }
    bool fieldEnabled(Field field) const;

    // The commands keep the enabled states of the window, so the steps can be gated as its
    // buttons are: "Download Tiles" needs an area, "Create BMP + Batch" a completed download.
    void setCommandEnabled(Command command, bool enabled) override { commands_[command] = enabled; }
    bool commandEnabled(Command command) const;
    void focusCommand(Command) override {}
    void focusMaskmodus() override {}
    void showPreview(const QImage&) override {}
    bool previewShown() const override { return false; }
    bool keepsCancel() const override { return true; }
    void repaint() override {}

    void message(const QString& text, const QString& title, MessageIcon icon) override;
    void notice(const QString& text) override;

    void navigateVerification(const QString&) override {}
    // On a terminal: says what to do and waits for Enter. Unanswered without a terminal, at the end
    // of the input (Ctrl-D) or on a read error: nobody answers, and the run ends.
    CheckAnswer showVerification(const QString& address) override;
    void setCheckHandover(CheckHandover handover) { handover_ = std::move(handover); }
    void hideVerification() override {}

    // On standard error, on a line of its own.
    void status(const QString& text) override;
    void beep(int, int) override {}
    void pause(int milliseconds) override;
    // Handles an interrupt (Ctrl-C) as the window handles a click on its background.
    void yield() override;

    // Around a download run: a progress bar on a terminal (tiles done of `total`, tiles per
    // second, time left), and Ctrl-C cancels the run instead of ending the program.
    void beginRun(std::int64_t total);
    void endRun();

    // Around a build run: Ctrl-C asks it to stop after the block in work (a second one ends the
    // program at once).
    void beginBuild();
    void endBuild();
    bool stopRequested() const;

private:
    JobState& state_;
    std::map<Field, QString> texts_;
    std::map<Field, bool> enabled_;
    bool quality_ = false;
    bool maskmodus_ = false;
    bool terminal_ = false;
    bool building_ = false;
    CheckHandover handover_;
    std::map<Command, bool> commands_{
        {Command::google, true}, {Command::download, false}, {Command::Createbmp, false}, {Command::deleteTemp, true}};

    void drawProgress(bool force);
    void clearProgress();
    bool progressBar_ = false;  // standard error is a terminal
    bool runActive_ = false;
    bool barShown_ = false;
    std::int64_t total_ = 0;
    std::int64_t done_ = 0;
    std::chrono::steady_clock::time_point started_, drawn_;
};

}  // namespace ts
