#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "core/shell/window.h"

namespace ts::test {

// A Host that keeps the window's state as plain values and records what the core did with it.
// `onYield` lets a test act at a chosen moment of a run (a click, a key), as a user would.
class RecordingHost : public Window {
public:
    QString text(Field field) const override;
    void setText(Field field, const QString& text) override;
    void setFieldEnabled(Field field, bool enabled) override { fieldEnabled[field] = enabled; }
    bool quality() const override { return qualityChecked; }
    bool maskmodus() const override { return maskChecked; }

    void setCommandEnabled(Command command, bool enabled) override { commandEnabled[command] = enabled; }
    void focusCommand(Command command) override { focused = QStringLiteral("command %1").arg(int(command)); }
    void focusMaskmodus() override { focused = QStringLiteral("maskmodus"); }

    void showPreview(const QImage& picture) override {
        preview = picture;
        ++previews;
    }
    bool previewShown() const override { return hasPreview; }
    void repaint() override { ++repaints; }

    void message(const QString& text, const QString& title, MessageIcon icon) override;
    void notice(const QString& text) override { notices << text; }

    void navigateVerification(const QString& address) override { navigated << address; }
    CheckAnswer showVerification(const QString& address) override;
    void hideVerification() override {}

    void beep(int hertz, int milliseconds) override { beeps.push_back({hertz, milliseconds}); }
    void pause(int milliseconds) override { paused += milliseconds; }
    void status(const QString& text) override { statuses << text; }
    void yield() override;

    bool enabled(Command command) const;
    bool enabled(Field field) const;

    // The window.
    std::map<Field, QString> texts;
    std::map<Field, bool> fieldEnabled;
    std::map<Command, bool> commandEnabled;
    bool qualityChecked = false;
    bool maskChecked = false;
    QString focused;
    QImage preview;
    bool hasPreview = true;  // false: a window without a preview, as the command-line tool is
    int previews = 0;
    int repaints = 0;

    // What the core did.
    struct Message {
        QString text, title;
        MessageIcon icon;
    };
    std::vector<Message> messages;
    QStringList notices;
    QStringList navigated;
    QStringList statuses;  // the passing words about the run
    QStringList verifications;
    std::vector<std::pair<int, int>> beeps;
    int paused = 0;
    int yields = 0;
    std::vector<QString> countTexts;  // every text written into Text7, in order

    // Called at every yield; the verification window's answer (unanswered when not set: no human).
    std::function<void()> onYield;
    std::function<CheckAnswer(const QString& address)> onVerification;
};

}  // namespace ts::test
