#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/mouse_check_box.h"
#include "gui/preview_box.h"

namespace ts {

// The controls of the main window under their own names, each at its place. Labels and frames
// are made here too; they have no behaviour.
struct Form1Controls {
    QLineEdit* Text1 = nullptr;  // west longitude
    QLineEdit* Text2 = nullptr;  // north latitude
    QLineEdit* Text3 = nullptr;  // east longitude
    QLineEdit* Text4 = nullptr;  // south latitude
    QLineEdit* Text5 = nullptr;  // scenery name
    QLineEdit* Text6 = nullptr;  // compression
    QLineEdit* Text7 = nullptr;  // tile count, tiles left, resume point
    QLineEdit* rand = nullptr;   // border width
    QPushButton* google = nullptr;
    QPushButton* download = nullptr;
    QPushButton* Createbmp = nullptr;
    QPushButton* delete_ = nullptr;  // "delete" (a keyword here); its object name is "delete"
    // "Cancel": in the place of "Download Tiles" while a download runs, hidden otherwise.
    QPushButton* cancel = nullptr;
    QCheckBox* quality = nullptr;
    MouseCheckBox* maskmodus = nullptr;
    PreviewBox* Picture1 = nullptr;
    // Under the preview: the imagery the runs take and the area mode.
    QLabel* choices = nullptr;
    // The hidden canvases of the original window. The runs paint into images of their own, so
    // these only keep their places.
    QWidget* Picture2 = nullptr;
    QWidget* Picture3 = nullptr;

    // Creates every control on the form in its initial state.
    void setup(QWidget* form);
};

}  // namespace ts
