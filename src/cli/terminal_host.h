#pragma once

#include <QString>
#include <cstdio>
#include <map>

#include "app/host.h"
#include "app/job_state.h"

namespace ts {

// The window as a terminal sees it: the fields are kept as texts, messages and notices go to
// the standard streams, and there is nothing to repaint.
class TerminalHost : public Host {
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

    void setCommandEnabled(Command, bool) override {}
    void focusCommand(Command) override {}
    void focusMaskmodus() override {}
    void showPreview(const QImage&) override {}
    void repaint() override {}

    void message(const QString& text, const QString& title, MessageIcon icon) override;
    void notice(const QString& text) override;

    void navigateVerification(const QString&) override {}
    bool showVerification(const QString& address) override;
    void hideVerification() override {}

    void beep(int, int) override {}
    void pause(int) override {}
    void yield() override {}

    // Messages shown so far, for the exit line of a failed run.
    const QString& lastMessage() const { return lastMessage_; }

private:
    JobState& state_;
    std::map<Field, QString> texts_;
    std::map<Field, bool> enabled_;
    bool quality_ = false;
    bool maskmodus_ = false;
    bool terminal_ = false;
    QString lastMessage_;
};

}  // namespace ts
