#pragma once

#include <QString>

#include "core/app/host.h"

namespace ts {

// The fields of the main window (see docs/architecture.md for what each holds).
enum class Field { Text1, Text2, Text3, Text4, Text5, Text6, Text7, rand };

// The command buttons of the main window ("Delete Temp-Directory" is `delete` there).
enum class Command { google, download, Createbmp, deleteTemp };

// The main window as the shell sees it: the Host a procedure works through, plus the fields, the
// two mode boxes and the commands. Only the shell reads or writes these; a procedure takes the
// values it needs (RunInputs) and reports its progress.
class Window : public Host {
public:
    // Fields and check boxes.
    virtual QString text(Field field) const = 0;
    virtual void setText(Field field, const QString& text) = 0;  // shown (repainted) at once
    virtual void setFieldEnabled(Field field, bool enabled) = 0;
    virtual bool quality() const = 0;    // "High quality mode"
    virtual bool maskmodus() const = 0;  // "Mask modus"

    // Commands.
    virtual void setCommandEnabled(Command command, bool enabled) = 0;
    virtual void focusCommand(Command command) = 0;
    virtual void focusMaskmodus() = 0;
};

}  // namespace ts
