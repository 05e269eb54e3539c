#pragma once

#include <QImage>
#include <QString>

namespace ts {

enum class MessageIcon { none, warning };

// The user's answer to a tile service's human check.
enum class CheckAnswer {
    continued,   // "Continue Download": the tile is tried again
    unanswered,  // no human can answer here: the run must end
};

// The title of the message that ends start-up or a build run.
inline const QString breakTitle = QStringLiteral("Break");

// What a running procedure needs of the window: the preview, messages, the notice, the
// verification window, beeps, pauses and yields. The fields and commands are the shell's alone
// (core/shell/window.h). The desktop program implements it with widgets, the command-line tool
// with a terminal, the tests with a recorder.
class Host {
public:
    virtual ~Host() = default;

    // The preview picture (Picture1) and the window as a whole.
    virtual void showPreview(const QImage& picture) = 0;
    // False where there is no preview to show (the command-line tool): a downloaded tile is then
    // only checked to load, at a fraction of its size, rather than decoded whole for the preview.
    virtual bool previewShown() const { return true; }
    virtual void repaint() = 0;

    // A plain message box with one OK button; returns when the user has closed it.
    virtual void message(const QString& text, const QString& title, MessageIcon icon = MessageIcon::none) = 0;
    // The notice window: shows the text, beeps, keeps the run waiting two seconds, hides.
    virtual void notice(const QString& text) = 0;

    // The verification window. `navigateVerification` loads an address and returns once the page
    // has loaded; `showVerification` shows the window and returns the user's answer once it is
    // given, letting the window handle its events meanwhile.
    virtual void navigateVerification(const QString& address) = 0;
    virtual CheckAnswer showVerification(const QString& address) = 0;
    virtual void hideVerification() = 0;

    // A passing word about the run, such as a wait the service asked for, shown until an empty
    // one clears it; the default shows nothing.
    virtual void status(const QString& text) { (void)text; }

    virtual void beep(int hertz, int milliseconds) = 0;
    virtual void pause(int milliseconds) = 0;  // the run waits; a window goes on with its events
    virtual void yield() = 0;                  // lets the window handle pending events
    // Whether a cancel handled during the last tile of a border phase still stops the run at the
    // next tile (the terminal's Ctrl-C); in the window such a click has no effect.
    virtual bool keepsCancel() const { return false; }
};

}  // namespace ts
